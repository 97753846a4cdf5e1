import { bench, describe } from 'vitest'
import { arrangeSeats } from '../../../engine/arrangeSeats'
import { arrangeSeatsLiteral } from '../../../engine/testing/arrangeSeatsLiteral'
import { everyPairExcluded } from '../../../engine/testing/worstCases'

// The direct, unoptimised arrangement takes seconds per call, so it gets a few runs only.
const referenceRuns = { time: 0, iterations: 2, warmupTime: 0, warmupIterations: 0 }

for (const size of [
  { rows: 15, cols: 15 },
  { rows: 7, cols: 10 },
]) {
  const input = everyPairExcluded(size)
  const args = [input.students, input.size, input.rules, input.exclusions, input.seed, input.options] as const

  describe(`70 students, every pair excluded, 10 isolated, ${size.rows} x ${size.cols}`, () => {
    bench('arrangeSeats', () => {
      arrangeSeats(...args)
    })
    bench('direct, unoptimised repair (check)', () => {
      arrangeSeatsLiteral(...args)
    }, referenceRuns)
  })
}
