// Reads workbook bytes and gives the rows of the first sheet's used range
// that hold cells, as trimmed cell texts by column. Only the two Excel
// containers are taken: a ZIP package (.xlsx) and an OLE2 compound file or
// bare BIFF stream (.xls). The reader would otherwise take any other bytes
// as plain text and hand back a sheet of noise.
import { read, type CellObject, type WorkSheet } from '@e965/xlsx'
import { zipSync } from 'fflate'
import { boundedPackageParts, lastSheetColumn, lastSheetRow, maxCellCharacters } from './boundedPackage'
import { storedCellText } from './cellText'
import { firstSheetCellRecords } from './biffCellRecords'
import { compoundFileWorkbookStream } from './compoundFileStream'

/** A row of the used range: its number, the range's first row being 1, and its cells' texts by column. */
export interface SheetRow {
  row: number
  cells: Map<number, string>
}

export type FirstSheetRead =
  | { kind: 'rows'; rows: SheetRow[] }
  | { kind: 'no_sheet' }
  | { kind: 'unreadable'; error: unknown }

const zipSignature = [0x50, 0x4b, 0x03, 0x04]
const compoundFileSignature = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]
// BOF record of a BIFF2, BIFF3, BIFF4 or BIFF5/8 stream written without a container.
const bareBiffStarts = [0x00, 0x02, 0x04, 0x08]

function startsWith(bytes: Uint8Array, signature: number[]): boolean {
  return bytes.length >= signature.length && signature.every((byte, i) => bytes[i] === byte)
}

function isBareBiff(bytes: Uint8Array): boolean {
  return bytes.length >= 4 && bytes[0] === 0x09 && bareBiffStarts.includes(bytes[1])
}

/**
 * The package's parts inflated here, within bounds, and handed on
 * uncompressed: the workbook reader's own inflate can loop forever on a
 * damaged deflate stream, while this one stops with an error.
 */
function storedPackage(bytes: Uint8Array): Uint8Array {
  return zipSync(boundedPackageParts(bytes), { level: 0 })
}

// Arrays up to this length are walked index by index, which is quicker than
// listing their keys and costs little even where most indices are holes.
const denseWalkLimit = 1024

/**
 * Visits the items of an array that may be sparse, in index order, at a cost
 * bound by its real items. A cell far out (a row of ten million, a column
 * "FXSHRXW") leaves an array of that length with a few items, and a plain
 * walk visits every index of it: minutes of a blocked page for a 1 KB file.
 */
function forEachItem<T>(items: readonly (T | undefined)[], visit: (item: T, index: number) => void): void {
  if (items.length <= denseWalkLimit) {
    for (let index = 0; index < items.length; index++) {
      const item = items[index]
      if (item !== undefined && item !== null) visit(item, index)
    }
    return
  }
  for (const key of Object.keys(items)) {
    const index = Number(key)
    const item = items[index]
    if (item !== undefined && item !== null) visit(item, index)
  }
}

/**
 * The rows that hold cells, numbered from the first row with a value. The
 * file's own dimension record is not trusted: some writers leave it at "A1"
 * or stale, which would cut rows off, and a damaged one could span millions
 * of empty cells. Only cells that exist are visited. A cell beyond the last
 * row or column a sheet may have, or longer than a cell may be, is damage.
 */
function usedRows(sheet: WorkSheet): SheetRow[] {
  const data = (sheet['!data'] ?? []) as (CellObject | undefined)[][]
  const rows: Array<{ index: number; cells: Map<number, string> }> = []
  forEachItem(data, (cellsOfRow, index) => {
    if (index >= lastSheetRow) throw new Error(`a cell beyond row ${lastSheetRow}`)
    const cells = new Map<number, string>()
    forEachItem(cellsOfRow, (cell, column) => {
      if (column >= lastSheetColumn) throw new Error('a cell beyond column XFD')
      if (cell.t === 'z' || cell.v === undefined || cell.v === null) return
      const text = storedCellText(cell)
      if (text.length > maxCellCharacters) throw new Error(`a cell of more than ${maxCellCharacters} characters`)
      cells.set(column, text.trim())
    })
    if (cells.size > 0) rows.push({ index, cells })
  })
  const top = rows[0]?.index ?? 0
  return rows.map(({ index, cells }) => ({ row: index - top + 1, cells }))
}

export function readFirstSheetRows(bytes: Uint8Array | ArrayBuffer): FirstSheetRead {
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes)
  try {
    let workbookBytes: Uint8Array
    if (startsWith(data, zipSignature)) workbookBytes = storedPackage(data)
    else if (startsWith(data, compoundFileSignature)) {
      const { name, stream } = compoundFileWorkbookStream(data)
      workbookBytes = firstSheetCellRecords(stream, name === 'Book')
    } else if (isBareBiff(data)) workbookBytes = firstSheetCellRecords(data, true)
    else throw new Error('not an Excel workbook container (.xlsx or .xls)')
    const book = read(workbookBytes, {
      type: 'array',
      dense: true,
      sheets: 0,
      cellText: false,
      cellHTML: false,
      cellFormula: false,
      cellStyles: false,
      cellNF: false,
      cellDates: false,
      bookVBA: false,
    })
    const firstName = book.SheetNames[0]
    if (firstName === undefined) return { kind: 'no_sheet' }
    const sheet = book.Sheets[firstName]
    return { kind: 'rows', rows: sheet ? usedRows(sheet) : [] }
  } catch (error) {
    return { kind: 'unreadable', error }
  }
}
