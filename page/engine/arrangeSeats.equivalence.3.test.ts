import { describe } from 'vitest'
import { declareEquivalenceTests } from './testing/equivalence'

describe('arrangeSeats matches the direct, unoptimised arrangement', () => {
  declareEquivalenceTests(500, 250)
})
