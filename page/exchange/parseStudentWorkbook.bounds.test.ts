// Workbooks far larger inside than any roster: each is refused quickly, as a
// file the reader cannot take, before it is read in full.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { parseStudentWorkbook } from './parseStudentWorkbook'
import { equalRowsWorkbook, hostileWorkbooks } from './testing/hostileWorkbooks'
import { maxSheetRows } from './boundedPackage'

const unreadable = { kind: 'validation', message: '无法解析该文件，请确认为有效的 Excel 文件' }

afterEach(() => vi.restoreAllMocks())

function answer(bytes: Uint8Array) {
  const log = vi.spyOn(console, 'error').mockImplementation(() => {})
  log.mockClear()
  const result = parseStudentWorkbook(bytes)
  return { result, causes: log.mock.calls.map((call) => (call[1] as { errorMessage?: string }).errorMessage) }
}

/**
 * A bare BIFF8 stream (as an .xls holds it) whose first sheet has `count`
 * rows of `columns` number cells each; the workbook writer's own BIFF8
 * output takes a minute for this many rows.
 */
function xlsOfRows(count: number, columns = 1): Uint8Array {
  const sheetName = 'Sheet1'
  const bofLength = 4 + 16
  const boundSheetLength = 4 + 8 + sheetName.length
  const numberLength = 4 + 14
  const out = new DataView(new ArrayBuffer(bofLength * 2 + boundSheetLength + 4 * 2 + count * columns * numberLength))
  let at = 0
  const record = (type: number, length: number) => {
    out.setUint16(at, type, true)
    out.setUint16(at + 2, length, true)
    at += 4
  }
  const bof = (kind: number) => {
    record(0x0809, 16)
    out.setUint16(at, 0x0600, true)
    out.setUint16(at + 2, kind, true)
    at += 16
  }
  bof(0x0005)
  record(0x0085, 8 + sheetName.length)
  out.setUint32(at, bofLength + boundSheetLength + 4, true)
  out.setUint8(at + 6, sheetName.length)
  for (let i = 0; i < sheetName.length; i++) out.setUint8(at + 8 + i, sheetName.charCodeAt(i))
  at += 8 + sheetName.length
  record(0x000a, 0)
  bof(0x0010)
  for (let row = 0; row < count; row++) {
    for (let column = 0; column < columns; column++) {
      record(0x0203, 14)
      out.setUint16(at, row, true)
      out.setUint16(at + 2, column, true)
      out.setFloat64(at + 6, row, true)
      at += 14
    }
  }
  record(0x000a, 0)
  return new Uint8Array(out.buffer)
}

// Made as the file loads: on a busy machine making the million small rows
// alone takes many seconds, which is no part of what is tested.
const made = hostileWorkbooks.map(({ name, make }) => [name, make()] as const)

describe('hostile workbooks', () => {
  it.each(made)('%s: refused and logged with its bound', (_, bytes) => {
    const { result, causes } = answer(bytes)
    expect(result).toEqual({ ok: false, error: unreadable })
    expect(causes).toHaveLength(1)
    expect(causes[0]).toMatch(/inflate to more than|inflates beyond its declared|holds more than (10000 rows|200000 cells)/)
  })
})

describe('the row bound', () => {
  // The sheet just past the bound is refused before the reader sees it; the
  // one at the bound is read (shown for .xlsx only: reading it is the slow part).
  it.each([
    { kind: '.xlsx', make: (rows: number) => equalRowsWorkbook(rows - 1), readAtBound: true },
    { kind: '.xlsx with prefixed row tags', make: (rows: number) => equalRowsWorkbook(rows - 1, true), readAtBound: false },
    { kind: '.xls', make: (rows: number) => xlsOfRows(rows), readAtBound: false },
  ])('$kind: a sheet of one row more than the bound is refused', ({ make, readAtBound }) => {
    const over = answer(make(maxSheetRows + 1))
    expect(over.result).toEqual({ ok: false, error: unreadable })
    expect(over.causes[0]).toMatch(/more than 10000 rows/)
    if (!readAtBound) return
    const at = answer(make(maxSheetRows))
    expect(at.result.ok).toBe(true)
    if (at.result.ok) expect(at.result.value.rows.length + at.result.value.errors.length).toBe(maxSheetRows - 1)
  })
})

describe('the cell bound', () => {
  it('.xls: 10,000 rows of 21 cells are refused', () => {
    const over = answer(xlsOfRows(maxSheetRows, 21))
    expect(over.result).toEqual({ ok: false, error: unreadable })
    expect(over.causes).toEqual(['damaged workbook record: more than 200000 cells'])
  })
})
