import { afterEach, describe, expect, it, vi } from 'vitest'
import { parseStudentWorkbook } from './parseStudentWorkbook'
import { plainNumberText } from './cellText'
import { fixture, withCellMoved, workbookOf } from './testing/fixtures'
import { rosterOfStringItems } from './testing/hostileWorkbooks'

const unreadable = '无法解析该文件，请确认为有效的 Excel 文件'

afterEach(() => vi.restoreAllMocks())

function parsed(bytes: Uint8Array) {
  const result = parseStudentWorkbook(bytes)
  if (!result.ok) throw new Error(`expected a parse, got ${result.error.message}`)
  return result.value
}

function failure(bytes: Uint8Array) {
  const result = parseStudentWorkbook(bytes)
  if (result.ok) throw new Error('expected a failure of the whole file')
  return result.error
}

describe('rosters written by a spreadsheet program', () => {
  // Made by LibreOffice: header " 学号 " padded with U+3000 and a blank, numbers
  // as student numbers, a blank row 4, an extra column, a second sheet.
  it.each(['roster-mixed.xlsx', 'roster-mixed.xls'])('%s: valid rows, row errors in sheet order', (name) => {
    const { rows, errors } = parsed(fixture(name))
    expect(rows).toEqual([
      { studentNo: '20240101', name: '张三', gender: 'male', heightCm: 170, score: 95.5 },
      { studentNo: '20240102', name: '李四', gender: 'male', heightCm: 170, score: -3.5 },
      { studentNo: '20240112', name: '卫五', gender: 'female', heightCm: null, score: null },
      { studentNo: '007', name: '蒋六', gender: 'female', heightCm: 158, score: 88 },
    ])
    expect(errors).toEqual([
      { row: 5, reason: '性别「M」无效，只能填男或女' },
      { row: 6, reason: '性别「male」无效，只能填男或女' },
      { row: 7, reason: '性别「男生」无效，只能填男或女' },
      { row: 8, reason: '性别「」无效，只能填男或女' },
      { row: 9, reason: '身高「170.5」无效，必须为正整数' },
      { row: 10, reason: '身高「0」无效，必须为正整数' },
      { row: 11, reason: '身高「-3」无效，必须为正整数' },
      { row: 12, reason: '姓名不能为空' },
      { row: 13, reason: '学号不能为空' },
      { row: 14, reason: '成绩「优」无效，必须为数字' },
      { row: 15, reason: '学号 20240101 在文件中重复' },
    ])
  })

  it('finds columns in any order, the later of two equal headers counting', () => {
    // 性别, 姓名 (old names), 学号, 成绩, 姓名 (current names); no 身高.
    expect(parsed(fixture('roster-reordered.xlsx'))).toEqual({
      rows: [
        { studentNo: '3', name: '沈一', gender: 'female', heightCm: null, score: 91 },
        { studentNo: '1', name: '韩二', gender: 'male', heightCm: null, score: 78.25 },
        { studentNo: '2', name: '杨三', gender: 'female', heightCm: null, score: null },
      ],
      errors: [],
    })
  })

  it('reads the last results that formula cells store', () => {
    expect(parsed(fixture('roster-formulas.xlsx')).rows).toEqual([
      { studentNo: '20240101', name: '张三', gender: 'male', heightCm: 170, score: 90 },
      { studentNo: '20240102', name: '李四', gender: 'female', heightCm: 160, score: 88.5 },
    ])
  })

  it('numbers rows from the first used row when the content starts lower down', () => {
    // Header in C3: it is row 1, so the bad row in sheet row 5 is row 3.
    expect(parsed(fixture('roster-offset.xlsx')).errors).toEqual([
      { row: 3, reason: '性别「未知」无效，只能填男或女' },
    ])
  })

  it('leaves Object.prototype alone for a comment on the cell "__proto__"', () => {
    const before = Object.getOwnPropertyNames(Object.prototype).sort()
    expect(parsed(fixture('proto-comment.xlsx')).rows).toHaveLength(1)
    expect(Object.getOwnPropertyNames(Object.prototype).sort()).toEqual(before)
    expect(({} as Record<string, unknown>).t).toBeUndefined()
  })
})

describe('faults of the whole file', () => {
  it.each([
    ['header-only.xlsx', 'Excel 文件为空：表头下没有数据行'],
    ['missing-columns.xlsx', 'Excel 缺少必需列「姓名」'],
  ])('%s: %s, not logged', (name, message) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    expect(failure(fixture(name))).toEqual({ kind: 'validation', message })
    expect(log).not.toHaveBeenCalled()
  })

  it.each([
    ['a picture renamed to .xlsx', fixture('image-renamed.xlsx')],
    ['a ZIP archive without a workbook', fixture('not-a-workbook.xlsx')],
    ['a workbook saved with a password', fixture('password-protected.xls')],
    ['an OpenDocument spreadsheet, not an Excel workbook', workbookOf([['学号', '姓名', '性别'], ['1', '许一', '女']], 'ods')],
    ['plain text with the right headers', new TextEncoder().encode('学号,姓名,性别\n1,许一,女\n')],
    ['no bytes at all', new Uint8Array()],
    ['a cut-off workbook', fixture('roster-mixed.xlsx').slice(0, 900)],
  ])('%s is unreadable and logged with the cause', (_, bytes) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    expect(failure(bytes)).toEqual({ kind: 'validation', message: unreadable })
    expect(log).toHaveBeenCalledTimes(1)
    expect(log.mock.calls[0][0]).toMatch(/^\[\d{4}-\d\d-\d\dT[\d:.]+Z\] \[error\] 解析 Excel 文件失败$/)
    expect(log.mock.calls[0][1]).toHaveProperty('errorMessage')
  })

  it('reports the first missing required header in the order 学号, 姓名, 性别', () => {
    expect(failure(workbookOf([['性别', '成绩'], ['男', 1]])).message).toBe('Excel 缺少必需列「学号」')
    expect(failure(workbookOf([['学号', '姓名'], [1, 'a']])).message).toBe('Excel 缺少必需列「性别」')
    expect(failure(workbookOf([])).message).toBe('Excel 缺少必需列「学号」')
  })
})

describe('cell values', () => {
  const oneRow = (cells: Record<string, string | number | object | null>) => {
    const headers = Object.keys(cells)
    return parseStudentWorkbook(workbookOf([headers, headers.map((h) => cells[h] as never)]))
  }
  const base = { 学号: 'S1', 姓名: '许一', 性别: '女' }

  it.each([
    ['170', 170],
    ['170.0', 170],
    ['1.7e2', 170],
    ['+165', 165],
    [' 160 ', 160],
  ])('height text %j gives %d', (text, heightCm) => {
    expect(oneRow({ ...base, 身高: text })).toMatchObject({ ok: true, value: { rows: [{ heightCm }] } })
  })

  it.each(['170.5', '0', '-3', '1,700', '170cm', '0x10', '1e999', 'Infinity'])('height text %j fails', (text) => {
    expect(oneRow({ ...base, 身高: text })).toMatchObject({
      ok: true,
      value: { rows: [], errors: [{ row: 2, reason: `身高「${text}」无效，必须为正整数` }] },
    })
  })

  it.each([
    ['-2.5', -2.5],
    ['.5', 0.5],
    ['5.', 5],
    ['1E2', 100],
  ])('score text %j gives %d', (text, score) => {
    expect(oneRow({ ...base, 成绩: text })).toMatchObject({ ok: true, value: { rows: [{ score }] } })
  })

  it.each(['优', '1,000', '1e999', 'NaN', '--1', '1.2.3'])('score text %j fails', (text) => {
    expect(oneRow({ ...base, 成绩: text })).toMatchObject({
      value: { errors: [{ reason: `成绩「${text}」无效，必须为数字` }] },
    })
  })

  it('reads stored values, not their display formats', () => {
    // 7 shown as "0007" and a date-formatted serial both read as their stored numbers.
    const result = oneRow({ 学号: { t: 'n', v: 7, z: '0000' }, 姓名: '许一', 性别: '男', 成绩: { t: 'n', v: 45000, z: 'yyyy-mm-dd' } })
    expect(result).toMatchObject({ ok: true, value: { rows: [{ studentNo: '7', score: 45000 }] } })
  })

  it('visits only the cells that exist, however far apart', () => {
    const near = workbookOf([['学号', '姓名', '性别'], ['1', '许一', '女'], ['x']])
    const result = parseStudentWorkbook(withCellMoved(near, 'A3', 'XFD1048576'))
    expect(result).toMatchObject({
      ok: true,
      value: { rows: [{ studentNo: '1' }], errors: [{ row: 1048576, reason: '学号不能为空' }] },
    })
  })

  // Text the host would refuse or should not keep fails its own row, before 确认导入 is offered.
  describe('text that cannot be stored', () => {
    const roster = (studentNo: string, name: string, kind: 'xlsx' | 'biff8') =>
      workbookOf([['学号', '姓名', '性别'], ['S1', '许一', '女'], [studentNo, name, '男']], kind)
    it.each([
      ['a lone surrogate in a name (.xls)', roster('2', '张\ud800三', 'biff8'), '姓名含有无法保存的字符'],
      ['a lone low surrogate in a number (.xls)', roster('2\udc00', '张三', 'biff8'), '学号含有无法保存的字符'],
      ['NUL in a name', roster('2', '张\u0000三', 'xlsx'), '姓名含有无法保存的字符'],
      ['ESC in a number', roster('2\u001b', '张三', 'xlsx'), '学号含有无法保存的字符'],
      ['a carriage return in a name', roster('2', '张\r三', 'xlsx'), '姓名含有无法保存的字符'],
      ['a C1 control in a name', roster('2', '张\u0085三', 'xlsx'), '姓名含有无法保存的字符'],
      [
        'an entity of a lone surrogate (shared string)',
        rosterOfStringItems([['<t>S1</t>', '<t>许一</t>', '<t>女</t>'], ['<t>2</t>', '<t>张&#xD800;三</t>', '<t>男</t>']], true),
        '姓名含有无法保存的字符',
      ],
    ])('%s: an error of its row', (_, bytes, reason) => {
      expect(parsed(bytes)).toEqual({
        rows: [{ studentNo: 'S1', name: '许一', gender: 'female', heightCm: null, score: null }],
        errors: [{ row: 3, reason }],
      })
    })

    it.each([
      ['a tab and a line feed', '张\t三\n四'],
      ['a surrogate pair', '张😀三'],
    ])('%s inside a name are kept', (_, name) => {
      expect(parsed(roster('2', name, 'xlsx')).rows[1]).toMatchObject({ studentNo: '2', name })
    })
  })

  it('keeps the first valid row of a number and refuses later repeats only', () => {
    const bytes = workbookOf([
      ['学号', '姓名', '性别'],
      ['1', '', '男'],
      ['1', '许一', '男'],
      ['1', '许二', '女'],
    ])
    expect(parsed(bytes)).toEqual({
      rows: [{ studentNo: '1', name: '许一', gender: 'male', heightCm: null, score: null }],
      errors: [
        { row: 2, reason: '姓名不能为空' },
        { row: 4, reason: '学号 1 在文件中重复' },
      ],
    })
  })
})

describe('plainNumberText', () => {
  it.each([
    [20240101, '20240101'],
    [95.5, '95.5'],
    [-3, '-3'],
    [-0, '0'],
    [0.1 + 0.2, '0.30000000000000004'],
    [1e21, '1000000000000000000000'],
    [1.2345e22, '12345000000000000000000'],
    [-2.5e-7, '-0.00000025'],
    [1e-7, '0.0000001'],
  ])('%d reads as %s', (value, text) => {
    expect(plainNumberText(value)).toBe(text)
  })
})
