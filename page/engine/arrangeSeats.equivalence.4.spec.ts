import { describe } from 'vitest'
import { declareEquivalenceTests } from './testing/equivalence'

describe('arrangeSeats matches the word-for-word exclusion repair', () => {
  declareEquivalenceTests(750, 250)
})
