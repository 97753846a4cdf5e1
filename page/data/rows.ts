// Reading columns of an answered row. A value of the wrong kind (a NULL where
// the schema promises a number, a text where a number belongs) stops the
// mapping; the repository's guard answers it as a database failure.

import type { RowObject } from '../platform/database'

export class RowShapeError extends Error {
  constructor(column: string, expected: string, value: unknown) {
    super(`column ${column}: expected ${expected}, got ${JSON.stringify(value) ?? String(value)}`)
    this.name = 'RowShapeError'
  }
}

export function intColumn(row: RowObject, column: string): number {
  const value = row[column]
  if (typeof value !== 'number' || !Number.isInteger(value)) throw new RowShapeError(column, 'an integer', value)
  return value
}

export function textColumn(row: RowObject, column: string): string {
  const value = row[column]
  if (typeof value !== 'string') throw new RowShapeError(column, 'a text', value)
  return value
}

export function nullableTextColumn(row: RowObject, column: string): string | null {
  const value = row[column]
  if (value === null || value === undefined) return null
  if (typeof value !== 'string') throw new RowShapeError(column, 'a text or NULL', value)
  return value
}

export function nullableNumberColumn(row: RowObject, column: string): number | null {
  const value = row[column]
  if (value === null || value === undefined) return null
  if (typeof value !== 'number') throw new RowShapeError(column, 'a number or NULL', value)
  return value
}

export function flagColumn(row: RowObject, column: string): boolean {
  return row[column] === 1
}

export function choiceColumn<T extends string>(row: RowObject, column: string, choices: readonly T[]): T {
  const value = row[column]
  if (typeof value !== 'string' || !(choices as readonly string[]).includes(value)) {
    throw new RowShapeError(column, choices.join(' | '), value)
  }
  return value as T
}

// COUNT(*) answers an integer; no row counts as 0.
export function countOf(rows: RowObject[]): number {
  return rows.length === 0 ? 0 : intColumn(rows[0], 'cnt')
}
