// The bounds of "每组人数". The engine would take any whole size of at least
// 1, but a group of one is no group and the input offers 2 to 20.
export const minGroupSize = 2
export const maxGroupSize = 20
export const groupSizeNotice = '每组人数须为 2 到 20 的整数'

/**
 * The size the input holds when it is a whole number from 2 to 20, else null.
 * A blank or unreadable number input holds the empty text, not a number.
 */
export function readGroupSize(value: unknown): number | null {
  if (typeof value !== 'number' || !Number.isInteger(value)) return null
  return value >= minGroupSize && value <= maxGroupSize ? value : null
}
