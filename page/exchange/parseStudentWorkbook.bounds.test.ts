// Workbooks far larger inside than any roster: each is refused quickly, as a
// file the reader cannot take, before it is read in full.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { parseStudentWorkbook } from './parseStudentWorkbook'
import { equalRowsWorkbook, hostileWorkbooks, rosterOfStringItems } from './testing/hostileWorkbooks'
import { withCellMoved, workbookOf } from './testing/fixtures'
import { maxCellCharacters, maxSheetRows } from './boundedPackage'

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
 * rows of `columns` number cells each, or text cells of `label` (ASCII)
 * where given; the workbook writer's own BIFF8 output takes a minute for
 * this many rows, and it cuts a longer text to the cap.
 */
function xlsOfRows(count: number, columns = 1, label?: string): Uint8Array {
  const sheetName = 'Sheet1'
  const bofLength = 4 + 16
  const boundSheetLength = 4 + 8 + sheetName.length
  const cellLength = label === undefined ? 4 + 14 : 4 + 9 + label.length
  const out = new DataView(new ArrayBuffer(bofLength * 2 + boundSheetLength + 4 * 2 + count * columns * cellLength))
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
      record(label === undefined ? 0x0203 : 0x0204, cellLength - 4)
      out.setUint16(at, row, true)
      out.setUint16(at + 2, column, true)
      if (label === undefined) out.setFloat64(at + 6, row, true)
      else {
        out.setUint16(at + 6, label.length, true)
        for (let i = 0; i < label.length; i++) out.setUint8(at + 9 + i, label.charCodeAt(i))
      }
      at += cellLength - 4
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
    expect(causes[0]).toMatch(
      /inflate to more than|inflates beyond its declared|holds more than (10000 rows|200000 cells)|beyond (row 1048576|column XFD)|of more than 32767 characters|fails its CRC-32 check|not an Excel workbook/,
    )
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

describe("the sheet's last row and column", () => {
  // A cell at XFD1048576 is read (see the cell values); one step past either edge is not.
  it.each(['XFE2', 'A1048577', 'AAAAAAA2', 'FXSHRXW1048577'])('a cell at %s is refused', (reference) => {
    const { result, causes } = answer(withCellMoved(workbookOf([['学号', '姓名', '性别'], ['1', '许一', '女', 'x']]), 'D2', reference))
    expect(result).toEqual({ ok: false, error: unreadable })
    expect(causes[0]).toMatch(/beyond (row 1048576|column XFD)/)
  })
})

describe('the characters of a cell', () => {
  const t = (text: string) => `<t>${text}</t>`
  const limit = maxCellCharacters
  // The 姓名 cell's string item, and the name it gives when it is taken.
  const items: Array<[string, string, string | undefined]> = [
    ['32,767 characters', t('x'.repeat(limit)), 'x'.repeat(limit)],
    ['32,768 characters', t('x'.repeat(limit + 1)), undefined],
    ['32,767 entities', t('&amp;'.repeat(limit)), '&'.repeat(limit)],
    ['32,768 entities', t('&#x41;'.repeat(limit + 1)), undefined],
    ['32,767 entities of many digits', t('&#x0000000000041;'.repeat(limit)), 'A'.repeat(limit)],
    ['32,767 escapes "_x0041_"', t('_x0041_'.repeat(limit)), 'A'.repeat(limit)],
    ['32,768 escapes "_x0041_"', t('_x0041_'.repeat(limit + 1)), undefined],
    ['32,767 code units of Chinese and emoji', t('张'.repeat(limit - 2) + '😀'), '张'.repeat(limit - 2) + '😀'],
    ['32,768 code units of emoji', t('😀'.repeat((limit + 1) / 2)), undefined],
    ['two runs of 20,000', `<r>${t('x'.repeat(20_000))}</r><r>${t('y'.repeat(20_000))}</r>`, undefined],
    ['a CDATA section of 32,768', t(`<![CDATA[${'x'.repeat(limit + 1)}]]>`), undefined],
    ['32,767 "&" that start no entity', t('& '.repeat((limit - 1) / 2) + '&'), '& '.repeat((limit - 1) / 2) + '&'],
  ]
  const cases = [true, false].flatMap((shared) =>
    items.map(([what, item, name]) => ({ what, where: shared ? 'shared' : 'inline', item, name, shared })),
  )

  // Refused before the reader builds the text.
  it.each(cases)('$what ($where string): taken only within the cap', ({ item, name, shared }) => {
    const { result, causes } = answer(rosterOfStringItems([[t('1'), item, t('男')]], shared))
    if (name === undefined) {
      expect(result).toEqual({ ok: false, error: unreadable })
      expect(causes[0]).toMatch(/^workbook package refused: xl\/[\w/]+\.xml holds a cell of more than 32767 characters$/)
    } else {
      expect(result).toMatchObject({ ok: true, value: { rows: [{ studentNo: '1', name }], errors: [] } })
    }
  })

  it('.xls: a text cell of 32,768 characters is refused as it is read, one of 32,767 is read', () => {
    const over = answer(xlsOfRows(1, 1, 'x'.repeat(maxCellCharacters + 1)))
    expect(over.result).toEqual({ ok: false, error: unreadable })
    expect(over.causes).toEqual(['a cell of more than 32767 characters'])
    const at = answer(xlsOfRows(1, 1, 'x'.repeat(maxCellCharacters)))
    expect(at.result).toEqual({ ok: false, error: { kind: 'validation', message: 'Excel 缺少必需列「学号」' } })
  })
})
