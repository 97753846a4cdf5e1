// The one way the exports write a workbook: one sheet of text cells from A1,
// column widths in characters, .xlsx with a shared-string table (which every
// spreadsheet program reads).
import { utils, write } from '@e965/xlsx'

export function singleSheetWorkbook(sheetName: string, rows: string[][], columnWidths: number[]): Uint8Array {
  const sheet = utils.aoa_to_sheet(rows)
  sheet['!cols'] = columnWidths.map((wch) => ({ wch }))
  const book = utils.book_new()
  utils.book_append_sheet(book, sheet, sheetName)
  const bytes = write(book, { type: 'array', bookType: 'xlsx', bookSST: true, compression: true }) as ArrayBuffer
  return new Uint8Array(bytes)
}
