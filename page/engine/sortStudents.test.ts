import { describe, expect, it } from 'vitest'
import { createRng } from './random'
import { compareNullable, sortStudents } from './sortStudents'
import { makeStudent } from './testing/fixtures'
import type { SortRule } from './types'

// Roster order is the id order; ties (ids 2 and 4, 3 and 6) must keep it.
const roster = [
  makeStudent(1, { gender: 'male', heightCm: 170, score: 80 }),
  makeStudent(2, { gender: 'female', heightCm: null, score: 95 }),
  makeStudent(3, { gender: 'male', heightCm: 150, score: null }),
  makeStudent(4, { gender: 'female', heightCm: null, score: 60 }),
  makeStudent(5, { gender: 'female', heightCm: 165, score: -5 }),
  makeStudent(6, { gender: 'male', heightCm: 150, score: 95 }),
]

const noDraws = (): number => {
  throw new Error('this rule must not draw from the generator')
}
const ids = (rule: string): number[] =>
  sortStudents(roster, { sortRule: rule as SortRule }, noDraws).map((student) => student.id)

describe('sortStudents', () => {
  it.each<[string, number[]]>([
    ['height_asc', [3, 6, 5, 1, 2, 4]],
    ['height_desc', [1, 5, 3, 6, 2, 4]],
    ['score_asc', [5, 4, 1, 2, 6, 3]],
    ['score_desc', [2, 6, 1, 4, 5, 3]],
    ['score_balance', [2, 6, 1, 4, 5, 3]],
    ['gender_balance', [2, 4, 5, 1, 3, 6]],
    ['seat_by_mood', [1, 2, 3, 4, 5, 6]],
  ])('orders by %s, stable, missing values last, an unknown rule keeping roster order', (rule, expected) => {
    expect(ids(rule)).toEqual(expected)
  })

  it('orders girls before boys by id whatever the roster order', () => {
    const reversed = roster.slice().reverse()
    expect(sortStudents(reversed, { sortRule: 'gender_balance' }, noDraws).map((s) => s.id)).toEqual([2, 4, 5, 1, 3, 6])
  })

  it('shuffles with the generator for "random" and leaves the roster untouched', () => {
    const before = roster.map((student) => student.id)
    const first = sortStudents(roster, { sortRule: 'random' }, createRng(5)).map((s) => s.id)
    expect(sortStudents(roster, { sortRule: 'random' }, createRng(5)).map((s) => s.id)).toEqual(first)
    expect(first.slice().sort()).toEqual(before)
    expect(roster.map((student) => student.id)).toEqual(before)
  })
})

describe('compareNullable', () => {
  it.each<[number | null, number | null, boolean, number]>([
    [null, null, true, 0],
    [null, 3, true, 1],
    [null, 3, false, 1],
    [3, null, false, -1],
    [2, 5, true, -3],
    [2, 5, false, 3],
  ])('compares %s with %s (ascending %s)', (a, b, ascending, expected) => {
    expect(compareNullable(a, b, ascending)).toBe(expected)
  })
})
