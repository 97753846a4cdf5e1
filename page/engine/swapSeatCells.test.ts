import { describe, expect, it } from 'vitest'
import { swapSeatCells } from './swapSeatCells'
import type { SeatCell, SeatPosition } from './types'

const cells: SeatCell[] = [
  { row: 1, col: 1, studentId: 10 },
  { row: 1, col: 2, studentId: 20 },
  { row: 2, col: 1, studentId: 30 },
]

describe('swapSeatCells', () => {
  it.each<[string, SeatPosition, SeatPosition, SeatCell[]]>([
    ['exchanges two occupied cells, a first', { row: 1, col: 2 }, { row: 1, col: 1 }, [
      { row: 2, col: 1, studentId: 30 },
      { row: 1, col: 2, studentId: 10 },
      { row: 1, col: 1, studentId: 20 },
    ]],
    ['moves a to an empty b', { row: 1, col: 1 }, { row: 3, col: 3 }, [
      { row: 1, col: 2, studentId: 20 },
      { row: 2, col: 1, studentId: 30 },
      { row: 3, col: 3, studentId: 10 },
    ]],
    ['moves b to an empty a', { row: 3, col: 3 }, { row: 1, col: 2 }, [
      { row: 1, col: 1, studentId: 10 },
      { row: 2, col: 1, studentId: 30 },
      { row: 3, col: 3, studentId: 20 },
    ]],
    ['leaves the chart as it is for the same occupied cell twice', { row: 2, col: 1 }, { row: 2, col: 1 }, cells],
  ])('%s, untouched cells keeping their order', (_, a, b, expected) => {
    const before = structuredClone(cells)
    expect(swapSeatCells(cells, a, b)).toEqual({ ok: true, value: expected })
    expect(cells).toEqual(before)
  })

  it.each<[SeatPosition, SeatPosition]>([
    [{ row: 3, col: 3 }, { row: 2, col: 2 }],
    [{ row: 3, col: 3 }, { row: 3, col: 3 }],
  ])('refuses two empty cells', (a, b) => {
    expect(swapSeatCells(cells, a, b)).toEqual({ ok: false, message: '无法交换两个空位' })
  })
})
