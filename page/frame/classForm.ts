// The create-class form: what a fresh dialog shows, and the check that keeps
// a fractional room size from being stored (the schema accepts 7.5 as a
// number between 1 and 15, but a room has whole rows and columns).

export interface ClassForm {
  name: string
  // A number, or the empty text when the field was cleared.
  rowCount: number | string
  colCount: number | string
  layoutMode: 'grid' | 'group'
  podiumSide: 'top' | 'bottom' | 'left' | 'right'
}

export function defaultClassForm(): ClassForm {
  return { name: '', rowCount: 7, colCount: 8, layoutMode: 'grid', podiumSide: 'top' }
}

export const fractionalSizeMessage = '行数和列数必须是整数'

export function hasFractionalSize(form: ClassForm): boolean {
  return [form.rowCount, form.colCount].some((n) => typeof n === 'number' && Number.isFinite(n) && !Number.isInteger(n))
}
