// Reads a class roster from an .xlsx or .xls workbook: the rows that can
// become students, and the rows refused with their reasons. Faults of the
// whole file come back as a failed Result. Nothing is written here; the
// student store's import enforces the class limit and uniqueness in the class.
import { logger } from '../data/logger'
import { errResult, okResult, validationError, type Result } from '../data/result'
import { readFirstSheetRows, type SheetRow } from './firstSheetRows'
import type { Gender, ImportedStudent, ImportRowError, ParsedImport } from './types'

export const requiredImportHeaders = ['学号', '姓名', '性别'] as const

const genders: Record<string, Gender> = { 男: 'male', 女: 'female' }

// Sign, digits with an optional point, optional exponent: what a teacher types as a number.
const decimalNumber = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/

// Text the host cannot store: a lone surrogate (not UTF-8 at all), and control
// characters other than tab and line feed, which are no part of a name.
// eslint-disable-next-line no-control-regex
const unstorable = /[\u0000-\u0008\u000b-\u001f\u007f-\u009f]|[\ud800-\udfff]/u

/** The text's value when it reads wholly as a finite decimal number. */
function readNumber(text: string): number | undefined {
  if (!decimalNumber.test(text)) return undefined
  const value = Number(text)
  // 1e999 reads as Infinity, which would be stored as NULL: not a usable number.
  return Number.isFinite(value) ? value : undefined
}

/** Column index by trimmed header text; of two equal headers the later wins. */
function headerColumns(header: SheetRow | undefined): Map<string, number> {
  const columns = new Map<string, number>()
  const ordered = [...(header?.cells ?? [])].sort(([a], [b]) => a - b)
  for (const [column, text] of ordered) columns.set(text, column)
  return columns
}

type RowCheck = { ok: true; student: ImportedStudent } | { ok: false; reason: string }

function checkRow(cells: Map<number, string>, columns: Map<string, number>): RowCheck {
  const text = (header: string) => {
    const column = columns.get(header)
    return column === undefined ? '' : (cells.get(column) ?? '')
  }
  const studentNo = text('学号')
  const name = text('姓名')
  const genderText = text('性别')
  const heightText = text('身高')
  const scoreText = text('成绩')

  if (studentNo === '') return { ok: false, reason: '学号不能为空' }
  if (name === '') return { ok: false, reason: '姓名不能为空' }
  const gender = Object.hasOwn(genders, genderText) ? genders[genderText] : undefined
  if (!gender) return { ok: false, reason: `性别「${genderText}」无效，只能填男或女` }

  let heightCm: number | null = null
  if (heightText !== '') {
    const value = readNumber(heightText)
    if (value === undefined || !Number.isInteger(value) || value <= 0) {
      return { ok: false, reason: `身高「${heightText}」无效，必须为正整数` }
    }
    heightCm = value
  }

  let score: number | null = null
  if (scoreText !== '') {
    const value = readNumber(scoreText)
    if (value === undefined) return { ok: false, reason: `成绩「${scoreText}」无效，必须为数字` }
    score = value
  }

  if (unstorable.test(studentNo)) return { ok: false, reason: '学号含有无法保存的字符' }
  if (unstorable.test(name)) return { ok: false, reason: '姓名含有无法保存的字符' }
  return { ok: true, student: { studentNo, name, gender, heightCm, score } }
}

export function parseStudentWorkbook(bytes: Uint8Array | ArrayBuffer): Result<ParsedImport> {
  const sheet = readFirstSheetRows(bytes)
  if (sheet.kind === 'unreadable') {
    logger.error('解析 Excel 文件失败', sheet.error)
    return errResult(validationError('无法解析该文件，请确认为有效的 Excel 文件'))
  }
  if (sheet.kind === 'no_sheet') return errResult(validationError('Excel 文件为空：未找到工作表'))

  const [header, ...body] = sheet.rows
  const columns = headerColumns(header)
  const missing = requiredImportHeaders.find((required) => !columns.has(required))
  if (missing) return errResult(validationError(`Excel 缺少必需列「${missing}」`))

  // Row numbers count the header as row 1 and every later row of the range, blank ones too.
  const dataRows = body.filter(({ cells }) => [...cells.values()].some((text) => text !== ''))
  if (dataRows.length === 0) return errResult(validationError('Excel 文件为空：表头下没有数据行'))

  const rows: ImportedStudent[] = []
  const errors: ImportRowError[] = []
  const acceptedNumbers = new Set<string>()
  for (const { cells, row } of dataRows) {
    const checked = checkRow(cells, columns)
    if (!checked.ok) {
      errors.push({ row, reason: checked.reason })
    } else if (acceptedNumbers.has(checked.student.studentNo)) {
      errors.push({ row, reason: `学号 ${checked.student.studentNo} 在文件中重复` })
    } else {
      acceptedNumbers.add(checked.student.studentNo)
      rows.push(checked.student)
    }
  }
  return okResult({ rows, errors })
}
