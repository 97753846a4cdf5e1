/**
 * Group sizes and areas per row must be whole numbers of at least 1: the
 * engine divides by both. Screens can use the same check before calling.
 */
export function isValidGroupNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 1
}
