import { describe, expect, it } from 'vitest'
import { makeGroups } from './makeGroups'
import { makeRoster } from './testing/fixtures'
import type { GroupingOptions, GroupingStrategy, RemainderMode } from './types'

const options = (groupSize: number, strategy: GroupingStrategy, remainder: RemainderMode = 'new_group'): GroupingOptions => ({
  groupSize,
  strategy,
  remainder,
})
const sizes = (groups: number[][]): number[] => groups.map((group) => group.length)
const sorted = (ids: number[]): number[] => ids.slice().sort((a, b) => a - b)

// Ids 1 to 7 are boys, 8 to 10 girls; score 100 - 10 * index ranks them by id.
const ten = makeRoster(10, (i) => ({ gender: i < 7 ? 'male' : 'female', score: 100 - 10 * i }))
const boys = new Set([1, 2, 3, 4, 5, 6, 7])

describe('makeGroups', () => {
  it('deals shuffled students in groups of groupSize, the rest last or merged into the first', () => {
    const dealt = makeGroups(ten, options(4, 'random'))
    expect(sizes(dealt)).toEqual([4, 4, 2])
    expect(sorted(dealt.flat())).toEqual(sorted(ten.map((s) => s.id)))
    expect(makeGroups(ten, options(4, 'random', 'merge_front'))).toEqual([[...dealt[0], ...dealt[2]], dealt[1]])
  })

  it('balances genders by the gender counts, males first in each group', () => {
    const dealt = makeGroups(ten, options(4, 'gender_balanced'))
    const boysPerGroup = dealt.map((group) => group.filter((id) => boys.has(id)).length)
    expect(sizes(dealt)).toEqual([4, 3, 3])
    expect(boysPerGroup).toEqual([3, 2, 2])
    for (const group of dealt) {
      const firstGirl = group.findIndex((id) => !boys.has(id))
      expect(group.slice(firstGirl).every((id) => !boys.has(id))).toBe(true)
    }
    expect(makeGroups(ten, options(4, 'gender_balanced', 'merge_front'))).toEqual([[...dealt[0], ...dealt[2]], dealt[1]])
  })

  it.each<RemainderMode>(['new_group', 'merge_front'])('snakes score ranks over the groups (%s)', (remainder) => {
    // Ranks 1..10 go to groups 1, 2, 3, 3, 2, 1, 1, 2, 3, 3.
    expect(makeGroups(ten, options(4, 'score_balanced', remainder))).toEqual([
      [1, 6, 7],
      [2, 5, 8],
      [3, 4, 9, 10],
    ])
  })

  it('ranks a missing score as 0, between positive and negative scores, ties in input order', () => {
    const students = [
      { id: 1, gender: 'male' as const, score: -1 },
      { id: 2, gender: 'male' as const, score: null },
      { id: 3, gender: 'female' as const, score: 5 },
      { id: 4, gender: 'female' as const, score: 0 },
    ]
    expect(makeGroups(students, options(1, 'score_balanced'))).toEqual([[3], [2], [4], [1]])
  })

  it.each<GroupingStrategy>(['random', 'gender_balanced', 'score_balanced'])(
    'keeps fewer students than groupSize as one group in roster order (%s)',
    (strategy) => {
      expect(makeGroups(ten.slice(0, 3), options(6, strategy, 'merge_front'))).toEqual([[1, 2, 3]])
    },
  )

  it('answers one empty group for an empty roster', () => {
    expect(makeGroups([], options(6, 'random'))).toEqual([[]])
  })

  it('gives the same groups on every call without a seed, and follows a given seed', () => {
    const roster = makeRoster(40, (i) => ({ gender: i % 3 ? 'male' : 'female' }))
    for (const strategy of ['random', 'gender_balanced'] as const) {
      expect(makeGroups(roster, options(6, strategy))).toEqual(makeGroups(roster, options(6, strategy)))
      expect(makeGroups(roster, options(6, strategy))).toEqual(makeGroups(roster, { ...options(6, strategy), seed: 42 }))
      expect(makeGroups(roster, options(6, strategy))).not.toEqual(makeGroups(roster, { ...options(6, strategy), seed: 43 }))
    }
  })

  it.each([0, -3, 2.5, Number.NaN, Number.POSITIVE_INFINITY, null, undefined, ''])(
    'forms no group for the group size %s',
    (groupSize) => {
      expect(makeGroups(ten, options(groupSize as number, 'random'))).toEqual([])
    },
  )
})
