// Reads workbook bytes and gives the first sheet's used range as rows of
// trimmed cell texts. Only the two Excel containers are taken: a ZIP package
// (.xlsx) and an OLE2 compound file or bare BIFF stream (.xls). The reader
// would otherwise take any other bytes as plain text and hand back a sheet
// of noise.
import { read, type CellObject, type WorkSheet } from '@e965/xlsx'
import { unzipSync, zipSync } from 'fflate'
import { storedCellText } from './cellText'
import { firstSheetCellRecords } from './biffCellRecords'
import { compoundFileWorkbookStream } from './compoundFileStream'

export type FirstSheetRead =
  | { kind: 'rows'; rows: string[][] }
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

// Far above any roster; a damaged size field must not make us allocate gigabytes.
const maxPackagePartBytes = 100 * 1024 * 1024

/**
 * The package's parts inflated here and handed on uncompressed: the
 * workbook reader's own inflate can loop forever on a damaged deflate
 * stream, while this one stops with an error.
 */
function storedPackage(bytes: Uint8Array): Uint8Array {
  const parts = unzipSync(bytes, {
    filter: (part) => {
      if (part.originalSize > maxPackagePartBytes) throw new Error(`package part too large: ${part.name}`)
      return true
    },
  })
  return zipSync(parts, { level: 0 })
}

/**
 * The rectangle spanned by the cells that hold a value. The file's own
 * dimension record is not trusted: some writers leave it at "A1" or stale,
 * which would cut rows off.
 */
function usedRows(sheet: WorkSheet): string[][] {
  const data = (sheet['!data'] ?? []) as (CellObject | undefined)[][]
  let top = Infinity
  let bottom = -1
  let left = Infinity
  let right = -1
  data.forEach((row, r) => {
    row?.forEach((cell, c) => {
      if (!cell || cell.t === 'z' || cell.v === undefined || cell.v === null) return
      top = Math.min(top, r)
      bottom = Math.max(bottom, r)
      left = Math.min(left, c)
      right = Math.max(right, c)
    })
  })
  const rows: string[][] = []
  for (let r = top; r <= bottom; r++) {
    const cells = data[r] ?? []
    const texts: string[] = []
    for (let c = left; c <= right; c++) texts.push(storedCellText(cells[c]).trim())
    rows.push(texts)
  }
  return rows
}

export function readFirstSheetRows(bytes: Uint8Array | ArrayBuffer): FirstSheetRead {
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes)
  try {
    let workbookBytes: Uint8Array
    if (startsWith(data, zipSignature)) workbookBytes = storedPackage(data)
    else if (startsWith(data, compoundFileSignature)) workbookBytes = firstSheetCellRecords(compoundFileWorkbookStream(data))
    else if (isBareBiff(data)) workbookBytes = firstSheetCellRecords(data)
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
