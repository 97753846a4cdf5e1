import { expect, it } from 'vitest'
import { arrangeSeats } from '../arrangeSeats'
import type { ArrangeResult } from '../types'
import { arrangeSeatsLiteral } from './arrangeSeatsLiteral'
import { randomArrangeCase, type ArrangeCase } from './randomCases'

// The direct, unoptimised repair needs up to a second per case, so the random cases
// are spread over several test files, which run in parallel.
const casesPerTest = 50

function checkInvariants(input: ArrangeCase, result: ArrangeResult, label: string): void {
  const { rows, cols } = input.size
  const cells = result.assignments.map(({ seat }) => `${seat.row},${seat.col}`)
  const ids = result.assignments.map((assignment) => assignment.studentId)
  expect(new Set(cells).size, `${label}: one student per cell`).toBe(cells.length)
  expect(new Set(ids).size, `${label}: one cell per student`).toBe(ids.length)
  const inside = result.assignments.every(({ seat }) => seat.row >= 1 && seat.row <= rows && seat.col >= 1 && seat.col <= cols)
  expect(inside, `${label}: seats inside the grid`).toBe(true)
  expect(ids.length + result.report.overflowStudentIds.length, `${label}: everyone seated or overflow`).toBe(
    input.students.length,
  )
}

/** Declares tests that compare arrangeSeats with the reference on random cases first to first + count - 1. */
export function declareEquivalenceTests(first: number, count: number): void {
  for (let start = first; start < first + count; start += casesPerTest) {
    const end = Math.min(first + count, start + casesPerTest)
    it(`gives identical assignments, order and report for random cases ${start} to ${end - 1}`, () => {
      for (let n = start; n < end; n++) {
        const input = randomArrangeCase(n)
        const before = structuredClone(input)
        const args = [input.students, input.size, input.rules, input.exclusions, input.seed, input.options] as const
        const fast = arrangeSeats(...args)
        expect(fast, `case ${n}`).toEqual(arrangeSeatsLiteral(...args))
        checkInvariants(input, fast, `case ${n}`)
        expect(input, `case ${n} leaves its input untouched`).toEqual(before)
      }
    }, 120_000)
  }
}
