// Test helpers: the checked-in workbooks, and small workbooks made on the fly
// for rules that depend only on cell values.
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { utils, write, type CellObject } from '@e965/xlsx'

export function fixture(name: string): Uint8Array {
  return new Uint8Array(readFileSync(fileURLToPath(new URL(`../fixtures/${name}`, import.meta.url))))
}

/** An .xlsx whose first sheet holds these rows; strings become text cells. */
export function workbookOf(rows: (string | number | CellObject | null)[][]): Uint8Array {
  const book = utils.book_new()
  utils.book_append_sheet(book, utils.aoa_to_sheet(rows), 'Sheet1')
  return new Uint8Array(write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer)
}
