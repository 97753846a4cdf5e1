// What the grouping tab and the seating tab's group layout share of a
// grouping's options: the bounds of "每组人数" with its notice, the values
// the strategy and remainder choices take, and the strategies' words. Each
// tab words the remainder choices itself.

import { groupingStrategies } from '../engine'

export interface Bounds {
  min: number
  max: number
}

// The engine would take any whole size of at least 1, but a group of one is
// no group and the input offers 2 to 20.
export const groupSizeBounds = { min: 2, max: 20 } as const
/** Both tabs refuse to group an empty roster with this. */
export const emptyRosterNotice = '名单为空，请先添加学生'

export const groupSizeNotice = `每组人数须为 ${groupSizeBounds.min} 到 ${groupSizeBounds.max} 的整数`

/**
 * The value when it is a whole number within the bounds, else null. A blank
 * or unreadable number input holds the empty text, not a number.
 */
export function readWithin(value: unknown, bounds: Bounds): number | null {
  if (typeof value !== 'number' || !Number.isInteger(value)) return null
  return value >= bounds.min && value <= bounds.max ? value : null
}

export const readGroupSize = (value: unknown): number | null => readWithin(value, groupSizeBounds)

// The values themselves, and their types, are the engine's one list.
export { groupingStrategies, remainderModes } from '../engine'

/** The choices of one option in the order above, in a screen's own words. */
export function choicesOf<T extends string>(values: readonly T[], labels: Record<T, string>): { value: T; label: string }[] {
  return values.map((value) => ({ value, label: labels[value] }))
}

/** The strategy choices, worded the same in both tabs. */
export const strategyChoices = choicesOf(groupingStrategies, {
  random: '随机分组',
  gender_balanced: '性别均衡',
  score_balanced: '成绩均衡',
})
