// A workbook cell's stored value as the text the roster import reads.
import type { CellObject } from '@e965/xlsx'

const errorTexts: Record<number, string> = {
  0x00: '#NULL!',
  0x07: '#DIV/0!',
  0x0f: '#VALUE!',
  0x17: '#REF!',
  0x1d: '#NAME?',
  0x24: '#NUM!',
  0x2a: '#N/A',
  0x2b: '#GETTING_DATA',
}

/**
 * The shortest decimal text that reads back as the same number, written out
 * without an exponent or digit grouping: a student number typed as
 * 20240101 stays "20240101", and 1e21 becomes "1000000000000000000000".
 */
export function plainNumberText(value: number): string {
  if (!Number.isFinite(value)) return String(value)
  if (value === 0) return '0'
  const text = String(value)
  const exponential = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(text)
  if (!exponential) return text
  const [, sign, lead, fraction = '', exponent] = exponential
  const digits = lead + fraction
  const point = 1 + Number(exponent)
  if (point <= 0) return `${sign}0.${'0'.repeat(-point)}${digits}`
  if (point >= digits.length) return sign + digits + '0'.repeat(point - digits.length)
  return `${sign}${digits.slice(0, point)}.${digits.slice(point)}`
}

/** The cell's stored value as text; a missing or blank cell is empty text. */
export function storedCellText(cell: CellObject | undefined): string {
  if (!cell || cell.v === undefined || cell.v === null) return ''
  switch (cell.t) {
    case 'n':
      return plainNumberText(cell.v as number)
    case 'b':
      return cell.v ? 'TRUE' : 'FALSE'
    case 'e':
      return errorTexts[cell.v as number] ?? cell.w ?? ''
    case 'd':
      return cell.v instanceof Date ? cell.v.toISOString() : String(cell.v)
    case 'z':
      return ''
    default:
      return String(cell.v)
  }
}
