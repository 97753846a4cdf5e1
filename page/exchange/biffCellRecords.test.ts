// Bare BIFF8 streams built record by record, read through the whole import.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { parseStudentWorkbook } from './parseStudentWorkbook'
import { fixture } from './testing/fixtures'

afterEach(() => vi.restoreAllMocks())

const le16 = (n: number) => [n & 0xff, (n >> 8) & 0xff]
const le32 = (n: number) => [...le16(n & 0xffff), ...le16(n >>> 16)]
const utf16 = (text: string) => [...text].flatMap((ch) => le16(ch.charCodeAt(0)))
const rec = (type: number, body: number[]) => [...le16(type), ...le16(body.length), ...body]

const bof = (kind: number) => rec(0x0809, [...le16(0x0600), ...le16(kind), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0])
const eof = () => rec(0x000a, [])
const label = (row: number, col: number, text: string) =>
  rec(0x0204, [...le16(row), ...le16(col), ...le16(15), ...le16(text.length), 1, ...utf16(text)])
const number = (row: number, col: number, value: number) => {
  const bytes = new Uint8Array(new Float64Array([value]).buffer)
  return rec(0x0203, [...le16(row), ...le16(col), ...le16(15), ...bytes])
}
// A formula whose last result is text: the value block says "string", a STRING record follows.
const stringFormula = (row: number, col: number, result: string) => [
  ...rec(0x0006, [...le16(row), ...le16(col), ...le16(15), 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0, ...le16(3), 0x1e, ...le16(1)]),
  ...rec(0x0207, [...le16(result.length), 1, ...utf16(result)]),
]

function workbookStream(sheetRecords: number[][]): Uint8Array {
  const sheetName = [6, 0, ...[...'Sheet1'].map((c) => c.charCodeAt(0))]
  const globalsLength = bof(5).length + 4 + 6 + sheetName.length + eof().length
  const globals = [...bof(5), ...rec(0x0085, [...le32(globalsLength), 0, 0, ...sheetName]), ...eof()]
  return Uint8Array.from([...globals, ...bof(0x10), ...sheetRecords.flat(), ...eof()])
}

const header = [label(0, 0, '学号'), label(0, 1, '姓名'), label(0, 2, '性别')]

describe('BIFF8 cell records', () => {
  it('reads text, number and text-formula results', () => {
    const stream = workbookStream([...header, number(1, 0, 20240101), stringFormula(1, 1, '张三'), label(1, 2, '男')])
    expect(parseStudentWorkbook(stream)).toEqual({
      ok: true,
      value: { rows: [{ studentNo: '20240101', name: '张三', gender: 'male', heightCm: null, score: null }], errors: [] },
    })
  })

  it('ignores bytes after the last whole record', () => {
    const stream = workbookStream([...header, number(1, 0, 7), label(1, 1, '许一'), label(1, 2, '女')])
    const padded = Uint8Array.from([...stream, 0, 0, 0, 0, 0x01, 0x02, 0xff, 0xff, 0x00])
    expect(parseStudentWorkbook(padded)).toMatchObject({ ok: true, value: { rows: [{ studentNo: '7', name: '许一' }] } })
  })

  it.each([
    ['a text cell whose length runs past its record', () => {
      const broken = label(1, 1, '张三')
      broken[10] = 0xff // character count, low byte
      return [...header, number(1, 0, 1), broken]
    }],
    ['a number record cut short', () => [...header, number(1, 0, 1).slice(0, 10).map((b, i) => (i === 2 ? 6 : b))]],
    ['a cell beyond column IV', () => [...header, number(1, 300, 1)]],
  ])('refuses %s as unreadable', (_, records) => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    expect(parseStudentWorkbook(workbookStream(records()))).toEqual({
      ok: false,
      error: { kind: 'validation', message: '无法解析该文件，请确认为有效的 Excel 文件' },
    })
  })

  it('reads numeric formula results of a LibreOffice .xls as stored', () => {
    // LibreOffice stores the text results of this file's formulas as 0, so only the numbers are checked.
    const result = parseStudentWorkbook(fixture('roster-formulas.xls'))
    expect(result).toMatchObject({ ok: true, value: { rows: [{ studentNo: '20240101', heightCm: 170 }] } })
  })
})
