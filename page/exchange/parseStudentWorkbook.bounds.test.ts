// Workbooks far larger inside than any roster: each is refused quickly, as a
// file the reader cannot take, before it is read in full.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { utils, write } from '@e965/xlsx'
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

const record = (type: number, body: number[]) => [type & 0xff, type >> 8, body.length & 0xff, body.length >> 8, ...body]
const u16 = (value: number) => [value & 0xff, value >> 8]

/**
 * A bare BIFF8 stream (as an .xls holds it) whose first sheet has `count`
 * rows of `columns` number cells each; the workbook writer's own BIFF8
 * output takes a minute for this many rows.
 */
function xlsOfRows(count: number, columns = 1): Uint8Array {
  const bof = (kind: number) => record(0x0809, [...u16(0x0600), ...u16(kind), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0])
  const eof = record(0x000a, [])
  const sheetName = [...'Sheet1'].map((c) => c.charCodeAt(0))
  const boundSheetLength = 4 + 8 + sheetName.length
  const sheetAt = bof(0x0005).length + boundSheetLength + eof.length
  const boundSheet = record(0x0085, [sheetAt & 0xff, (sheetAt >> 8) & 0xff, sheetAt >> 16, 0, 0, 0, sheetName.length, 0, ...sheetName])
  const cells: number[] = []
  for (let row = 0; row < count; row++) {
    for (let column = 0; column < columns; column++) {
      cells.push(...record(0x0203, [...u16(row), ...u16(column), 0, 0, ...new Uint8Array(new Float64Array([row]).buffer)]))
    }
  }
  return Uint8Array.from([...bof(0x0005), ...boundSheet, ...eof, ...bof(0x0010), ...cells, ...eof])
}

describe('hostile workbooks', () => {
  it.each(hostileWorkbooks.map((w) => [w.name, w] as const))('%s: refused and logged with its bound', (_, workbook) => {
    const { result, causes } = answer(workbook.make())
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
  it('.xls: 10,000 rows of 21 cells are refused, of 20 read', () => {
    const over = answer(xlsOfRows(maxSheetRows, 21))
    expect(over.result).toEqual({ ok: false, error: unreadable })
    expect(over.causes[0]).toMatch(/more than 200000 cells/)
    expect(answer(xlsOfRows(maxSheetRows, 20)).causes).toEqual([])
  })
})
