// Test helpers: the checked-in workbooks, and small workbooks made on the fly
// for rules that depend only on cell values.
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { read, utils, write, type CellObject } from '@e965/xlsx'
import { strFromU8, strToU8, unzipSync, zipSync } from 'fflate'
import { makeStudent } from '../../data/testing/records'
import type { Student } from '../types'

export function fixture(name: string): Uint8Array {
  return new Uint8Array(readFileSync(fileURLToPath(new URL(`../fixtures/${name}`, import.meta.url))))
}

/** An .xlsx (or an Excel 97 .xls, an OpenDocument .ods) whose first sheet holds these rows; strings become text cells. */
export function workbookOf(rows: (string | number | CellObject | null)[][], bookType: 'xlsx' | 'biff8' | 'ods' = 'xlsx'): Uint8Array {
  const book = utils.book_new()
  const sheet = utils.aoa_to_sheet(rows)
  utils.book_append_sheet(book, sheet, 'Sheet1')
  return new Uint8Array(write(book, { type: 'array', bookType }) as ArrayBuffer)
}

/** The workbook with one cell reference of its first sheet rewritten, as a damaged file might have it. */
export function withCellMoved(bytes: Uint8Array, from: string, to: string): Uint8Array {
  const parts = unzipSync(bytes)
  const name = 'xl/worksheets/sheet1.xml'
  parts[name] = strToU8(strFromU8(parts[name]).replace(`r="${from}"`, `r="${to}"`))
  return zipSync(parts)
}

export interface WrittenSheet {
  sheetNames: string[]
  /** Cell values row by row; null where the sheet has no cell. */
  cells: (string | null)[][]
  /** Every cell's type; "s" is text. */
  types: string[]
  widths: number[]
  /** The package's part names, e.g. "xl/sharedStrings.xml". */
  parts: string[]
  sheetXml: string
}

/** An exported workbook read back by the workbook library and unpacked. */
export function readWritten(bytes: Uint8Array): WrittenSheet {
  const book = read(bytes, { type: 'array', cellStyles: true })
  const sheet = book.Sheets[book.SheetNames[0]]
  const range = utils.decode_range(sheet['!ref'] ?? 'A1')
  const cells: (string | null)[][] = []
  const types: string[] = []
  for (let r = 0; r <= range.e.r; r++) {
    const row: (string | null)[] = []
    for (let c = 0; c <= range.e.c; c++) {
      const cell = sheet[utils.encode_cell({ r, c })] as CellObject | undefined
      row.push(cell ? String(cell.v) : null)
      if (cell) types.push(cell.t)
    }
    cells.push(row)
  }
  const parts = unzipSync(bytes)
  return {
    sheetNames: book.SheetNames,
    cells,
    types,
    widths: (sheet['!cols'] ?? []).map((column) => column.wch ?? NaN),
    parts: Object.keys(parts),
    sheetXml: strFromU8(parts['xl/worksheets/sheet1.xml']),
  }
}

let nextId = 1
export function student(name: string, overrides: Partial<Student> = {}): Student {
  const id = overrides.id ?? nextId++
  return makeStudent(id, {
    studentNo: String(id),
    name,
    heightCm: null,
    score: null,
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    ...overrides,
  })
}
