// Reduces a BIFF8 workbook stream (.xls of Excel 97 and later) to the records
// that carry the first sheet's cell values, each checked against its layout
// before the workbook reader sees it. The reader trusts length fields inside
// records: a damaged one sends it reading past the record's end, which can
// run for many seconds and take gigabytes. Other BIFF versions pass unchanged.
import { maxSheetCells, maxSheetRows } from './boundedPackage'

const record = {
  formula: 0x0006,
  eof: 0x000a,
  filePass: 0x002f,
  continued: 0x003c,
  codePage: 0x0042,
  boundSheet: 0x0085,
  mulRk: 0x00bd,
  mulBlank: 0x00be,
  rString: 0x00d6,
  sst: 0x00fc,
  labelSst: 0x00fd,
  blank: 0x0201,
  number: 0x0203,
  label: 0x0204,
  boolErr: 0x0205,
  string: 0x0207,
  rk: 0x027e,
  bof: 0x0809,
} as const

const biff8Version = 0x0600
const lastColumn = 0xff

function fail(reason: string): never {
  throw new Error(`damaged workbook record: ${reason}`)
}

interface BiffRecord {
  type: number
  at: number
  body: Uint8Array
}

function readRecords(stream: Uint8Array): BiffRecord[] {
  const records: BiffRecord[] = []
  for (let at = 0; at + 4 <= stream.length; ) {
    const type = stream[at] | (stream[at + 1] << 8)
    const length = stream[at + 2] | (stream[at + 3] << 8)
    // Bytes after the last whole record (padding some writers leave) end the list.
    if (at + 4 + length > stream.length) break
    records.push({ type, at, body: stream.subarray(at + 4, at + 4 + length) })
    at += 4 + length
  }
  return records
}

const u16 = (body: Uint8Array, at: number) => body[at] | (body[at + 1] << 8)

/** Bytes taken by a string of `count` characters whose flag byte is at `flagAt`. */
const charBytes = (body: Uint8Array, flagAt: number, count: number) => count * (body[flagAt] & 1 ? 2 : 1)

function checkCell(type: number, body: Uint8Array): void {
  const need = (length: number) => {
    if (body.length < length) fail(`record 0x${type.toString(16)} too short`)
  }
  need(6)
  if (u16(body, 2) > lastColumn) fail('column beyond IV')
  switch (type) {
    case record.labelSst:
      return need(10)
    case record.number:
      return need(14)
    case record.rk:
      return need(10)
    case record.blank:
      return
    case record.boolErr:
      return need(8)
    case record.mulRk:
    case record.mulBlank: {
      const width = type === record.mulRk ? 6 : 2
      const count = (body.length - 6) / width
      if (!Number.isInteger(count) || count < 1) fail('multiple-cell record of odd length')
      if (u16(body, body.length - 2) - u16(body, 2) + 1 !== count || u16(body, body.length - 2) > lastColumn) {
        fail('multiple-cell record with a wrong last column')
      }
      return
    }
    case record.label:
    case record.rString:
      need(9)
      return need(9 + charBytes(body, 8, u16(body, 6)))
    case record.formula:
      return need(20)
  }
}

const cellTypes = new Set<number>([
  record.labelSst,
  record.number,
  record.rk,
  record.blank,
  record.boolErr,
  record.mulRk,
  record.mulBlank,
  record.label,
  record.rString,
  record.formula,
])

function encode(type: number, body: Uint8Array): Uint8Array {
  const out = new Uint8Array(4 + body.length)
  out.set([type & 0xff, type >> 8, body.length & 0xff, body.length >> 8])
  out.set(body, 4)
  return out
}

/**
 * The record stream the reader gets. Streams of Excel 95 and older pass
 * unchanged where `olderAllowed`; a "Workbook" stream is always BIFF8.
 */
export function firstSheetCellRecords(stream: Uint8Array, olderAllowed: boolean): Uint8Array {
  const records = readRecords(stream)
  const first = records[0]
  if (!first || first.type !== record.bof || first.body.length < 8) fail('no BOF record at the start')
  if (u16(first.body, 0) !== biff8Version) {
    if (olderAllowed) return stream
    fail('a workbook stream that is not BIFF8')
  }

  const globals: Uint8Array[] = [encode(first.type, first.body)]
  let firstSheet: { position: number; body: Uint8Array } | undefined
  let index = 1
  let keepContinue = false
  for (; index < records.length && records[index].type !== record.eof; index++) {
    const { type, body } = records[index]
    if (type === record.filePass) throw new Error('the workbook is password-protected')
    if (type === record.continued && keepContinue) {
      globals.push(encode(type, body))
      continue
    }
    keepContinue = false
    if (type === record.codePage) {
      if (body.length < 2) fail('code page too short')
      globals.push(encode(type, body))
    } else if (type === record.sst) {
      if (body.length < 8) fail('shared strings too short')
      globals.push(encode(type, body))
      keepContinue = true
    } else if (type === record.boundSheet) {
      if (body.length < 8 || 8 + charBytes(body, 7, body[6]) > body.length) fail('sheet name runs past its record')
      const position = (body[0] | (body[1] << 8) | (body[2] << 16) | (body[3] << 24)) >>> 0
      // The reader orders sheets by their stream position; so do we.
      if (!firstSheet || position < firstSheet.position) firstSheet = { position, body }
    }
  }
  if (index >= records.length) fail('workbook globals without EOF')

  const sheetRecords: Uint8Array[] = []
  const rows = new Set<number>()
  let cells = 0
  if (firstSheet) {
    const start = records.findIndex((r) => r.at === firstSheet!.position)
    if (start < 0 || records[start].type !== record.bof) fail('sheet position names no BOF record')
    sheetRecords.push(encode(record.bof, records[start].body))
    let end = start + 1
    let depth = 0
    for (; end < records.length; end++) {
      const { type, body } = records[end]
      // Charts and other embedded substreams nest their own BOF ... EOF.
      if (type === record.bof) depth++
      if (type === record.eof) {
        if (depth === 0) break
        depth--
        continue
      }
      if (depth > 0) continue
      if (cellTypes.has(type)) {
        checkCell(type, body)
        rows.add(u16(body, 0))
        if (rows.size > maxSheetRows) fail(`more than ${maxSheetRows} rows`)
        // A record of several cells gives one per column it spans; blank cells are not read.
        if (type === record.mulRk) cells += (body.length - 6) / 6
        else if (type !== record.blank && type !== record.mulBlank) cells += 1
        if (cells > maxSheetCells) fail(`more than ${maxSheetCells} cells`)
        // Only the cached result is read; the formula's tokens are left out.
        sheetRecords.push(encode(type, type === record.formula ? Uint8Array.from([...body.subarray(0, 20), 0, 0]) : body))
      } else if (type === record.string) {
        if (body.length < 3 || 3 + charBytes(body, 2, u16(body, 0)) > body.length) fail('string result runs past its record')
        sheetRecords.push(encode(type, body))
      }
    }
    if (end >= records.length) fail('sheet without EOF')
    sheetRecords.push(encode(record.eof, new Uint8Array()))
  }

  const globalsLength = globals.reduce((sum, part) => sum + part.length, 0)
  const boundSheetLength = firstSheet ? 4 + firstSheet.body.length : 0
  const eofLength = 4
  if (firstSheet) {
    const body = firstSheet.body.slice()
    const position = globalsLength + boundSheetLength + eofLength
    body.set([position & 0xff, (position >> 8) & 0xff, (position >> 16) & 0xff, position >>> 24], 0)
    globals.push(encode(record.boundSheet, body))
  }
  globals.push(encode(record.eof, new Uint8Array()))
  const parts = [...globals, ...sheetRecords]
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0))
  let at = 0
  for (const part of parts) {
    out.set(part, at)
    at += part.length
  }
  return out
}
