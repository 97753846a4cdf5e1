import { describe, expect, it } from 'vitest'
import { joinClasses } from './joinClasses'

describe('joinClasses', () => {
  it.each([
    { parts: ['a', 0, null, { b: true, c: false }, 'd'], expected: 'a b d' },
    { parts: [false, undefined, '', 0], expected: '' },
    { parts: [7, 'x'], expected: '7 x' },
    { parts: [{ z: 1, y: 'yes', x: '' }], expected: 'z y' },
    { parts: [{ second: true, first: true }, 'last'], expected: 'second first last' },
  ])('joins $parts into "$expected"', ({ parts, expected }) => {
    expect(joinClasses(...parts)).toBe(expected)
  })
})
