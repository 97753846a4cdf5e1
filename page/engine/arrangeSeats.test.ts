import { describe, expect, it } from 'vitest'
import { arrangeSeats } from './arrangeSeats'
import { isEvenCell } from './grid'
import { repairBudget } from './repairBudget'
import { chartRows, makeRoster, makeStudent, plainRules, seatOf } from './testing/fixtures'
import type { ArrangeRules, GridSize, SeatStudent } from './types'

const alternating: ArrangeRules = { ...plainRules, genderAlternate: true }
const withFocus: ArrangeRules = { ...plainRules, focusFrontEnabled: true }
const key = (row: number, col: number): string => `${row},${col}`

describe('arrangeSeats: sorting and capacity', () => {
  it('answers no assignments and an empty report for an empty roster', () => {
    expect(arrangeSeats([], { rows: 6, cols: 8 }, alternating, [], 1)).toEqual({
      assignments: [],
      report: { unsatisfiedExclusions: [], focusFrontViolatedIds: [], overflowStudentIds: [], isolationViolatedIds: [] },
    })
  })

  it('seats the first 48 of 50 in sorted order and reports the last two as overflow', () => {
    // Taller students come first in the roster, so sorted order is the reverse of it.
    const students = makeRoster(50, (i) => ({ heightCm: 200 - i }))
    const result = arrangeSeats(students, { rows: 6, cols: 8 }, plainRules, [], 1)
    expect(result.assignments.map((a) => a.studentId)).toEqual(makeRoster(48, () => ({}), 3).map((s) => s.id).reverse())
    expect(result.assignments[0].seat).toEqual({ row: 1, col: 1 })
    expect(result.assignments[47].seat).toEqual({ row: 6, col: 8 })
    expect(result.report.overflowStudentIds).toEqual([2, 1])
    expect(seatOf(result, 1)).toBeUndefined()
    expect(seatOf(result, 2)).toBeUndefined()
  })

  it.each(['height_asc', 'height_desc'] as const)('puts students without a height in the last cells (%s)', (sortRule) => {
    const students = [
      makeStudent(1, { heightCm: null }),
      makeStudent(2, { heightCm: 160 }),
      makeStudent(3, { heightCm: null }),
      makeStudent(4, { heightCm: 150 }),
    ]
    const result = arrangeSeats(students, { rows: 2, cols: 2 }, { ...plainRules, sortRule }, [], 1)
    expect(chartRows(result, { rows: 2, cols: 2 })[1]).toBe('1 3')
  })

  it('keeps roster order for a sort rule it does not know', () => {
    const students = makeRoster(5, (i) => ({ heightCm: 190 - i, score: i }))
    const rules = { ...plainRules, sortRule: 'by_birthday' } as unknown as ArrangeRules
    const result = arrangeSeats(students, { rows: 2, cols: 2 }, rules, [], 1)
    expect(chartRows(result, { rows: 2, cols: 2 })).toEqual(['1 2', '3 4'])
    expect(result.report.overflowStudentIds).toEqual([5])
  })
})

describe('arrangeSeats: gender alternation', () => {
  it('lays 20 boys and 20 girls out as a checkerboard with boys on the even cells', () => {
    const students = makeRoster(40, (i) => ({ gender: i % 2 === 0 ? 'female' : 'male' }))
    const result = arrangeSeats(students, { rows: 5, cols: 8 }, alternating, [], 1)
    const genderOf = new Map(students.map((s) => [s.id, s.gender]))
    expect(result.assignments).toHaveLength(40)
    for (const { seat, studentId } of result.assignments) {
      expect(genderOf.get(studentId)).toBe(isEvenCell(seat) ? 'male' : 'female')
    }
    expect(genderOf.get(result.assignments.find((a) => a.seat.row === 1 && a.seat.col === 1)!.studentId)).toBe('male')
  })

  it('gives 28 boys and 12 girls the even cells, the front odd cells and then row 4', () => {
    const students = makeRoster(40, (i) => ({ gender: i < 12 ? 'female' : 'male' }))
    const size: GridSize = { rows: 6, cols: 8 }
    const result = arrangeSeats(students, size, alternating, [], 1)
    const boys = students.filter((s) => s.gender === 'male').map((s) => s.id)
    const girls = students.filter((s) => s.gender === 'female').map((s) => s.id)
    const seated = result.assignments.map((a) => a.studentId)
    expect(new Set(seated).size).toBe(40)

    const evenSeats = result.assignments.filter((a) => isEvenCell(a.seat))
    expect(evenSeats.map((a) => a.studentId)).toEqual(boys.slice(0, 24))
    const oddSeats = result.assignments.filter((a) => !isEvenCell(a.seat))
    expect(oddSeats.slice(0, 12).every((a) => a.seat.row <= 3)).toBe(true)
    expect(oddSeats.slice(0, 12).map((a) => a.studentId)).toEqual(girls)
    expect(oddSeats.slice(12).map((a) => [a.seat.row, a.seat.col, a.studentId])).toEqual([
      [4, 1, boys[24]],
      [4, 3, boys[25]],
      [4, 5, boys[26]],
      [4, 7, boys[27]],
    ])
    const occupied = new Set(result.assignments.map((a) => key(a.seat.row, a.seat.col)))
    for (const row of [5, 6]) {
      for (let col = 1; col <= 8; col++) expect(occupied.has(key(row, col))).toBe(isEvenCell({ row, col }))
    }
  })

  it('is off when only one gender is seated: each pass fills its cells in list order', () => {
    const students = makeRoster(5, (i) => ({ gender: 'female', focusFront: i >= 3 }))
    const result = arrangeSeats(students, { rows: 4, cols: 2 }, { ...withFocus, genderAlternate: true }, [], 1)
    expect(chartRows(result, { rows: 4, cols: 2 })).toEqual(['4 5', '1 2', '3 .', '. .'])
  })

  it('picks each pass its own majority', () => {
    // Focus pass: 2 girls, 1 boy -> girls on even front cells. Other pass: 3 boys, 1 girl.
    const students = [
      makeStudent(1, { gender: 'female', focusFront: true }),
      makeStudent(2, { gender: 'female', focusFront: true }),
      makeStudent(3, { gender: 'male', focusFront: true }),
      makeStudent(4, { gender: 'male' }),
      makeStudent(5, { gender: 'male' }),
      makeStudent(6, { gender: 'male' }),
      makeStudent(7, { gender: 'female' }),
    ]
    const result = arrangeSeats(students, { rows: 4, cols: 2 }, { ...withFocus, genderAlternate: true }, [], 1)
    // Front cells: (1,1)e (1,2)o (2,1)o (2,2)e (3,1)e (3,2)o. Girls 1, 2 take (1,1), (2,2); boy 3 takes (1,2).
    // Free front (2,1)o (3,1)e (3,2)o then back (4,1)o (4,2)e: boys take (3,1), (4,2), girl 7 takes (2,1),
    // and the last boy takes the next free odd cell (3,2).
    expect(chartRows(result, { rows: 4, cols: 2 })).toEqual(['1 3', '7 2', '4 6', '. 5'])
    expect(result.assignments.map((a) => a.studentId)).toEqual([1, 2, 3, 4, 5, 7, 6])
  })
})

describe('arrangeSeats: front rows', () => {
  it('seats 24 of 30 marked students in rows 1 to 3 and the other 6 in the next free cells, reported', () => {
    const students = makeRoster(40, (i) => ({ focusFront: i >= 10 }))
    const result = arrangeSeats(students, { rows: 6, cols: 8 }, withFocus, [], 1)
    const marked = students.filter((s) => s.focusFront).map((s) => s.id)
    for (const id of marked.slice(0, 24)) expect(seatOf(result, id)!.row).toBeLessThanOrEqual(3)
    // The 10 unmarked students fill rows 4 and the start of row 5; the 6 left over follow.
    expect(marked.slice(24).map((id) => seatOf(result, id))).toEqual([
      { row: 5, col: 3 },
      { row: 5, col: 4 },
      { row: 5, col: 5 },
      { row: 5, col: 6 },
      { row: 5, col: 7 },
      { row: 5, col: 8 },
    ])
    expect(result.report.focusFrontViolatedIds).toEqual(marked.slice(24))
    expect(result.report.overflowStudentIds).toEqual([])
    expect(result.assignments).toHaveLength(40)
  })

  it('ignores the marks when the rule is off', () => {
    const students = makeRoster(30, (i) => ({ focusFront: i >= 25 }))
    const result = arrangeSeats(students, { rows: 6, cols: 5 }, plainRules, [], 1)
    expect(seatOf(result, 30)).toEqual({ row: 6, col: 5 })
    expect(result.report.focusFrontViolatedIds).toEqual([])
  })
})

describe('arrangeSeats: exclusion repair', () => {
  it('exchanges b with the first student in sorted order not next to a', () => {
    // 1 2 3 / 4 5 6: for the pair (2, 1), student 3 is next to 2 and 4 is only diagonal.
    const result = arrangeSeats(makeRoster(6), { rows: 2, cols: 3 }, plainRules, [{ aId: 2, bId: 1 }], 1)
    expect(chartRows(result, { rows: 2, cols: 3 })).toEqual(['4 2 3', '1 5 6'])
    expect(result.assignments.map((a) => a.studentId)).toEqual([4, 2, 3, 1, 5, 6])
    expect(result.report.unsatisfiedExclusions).toEqual([])
  })

  it('stops on a 1 x 3 row when no student is left to exchange, and reports the pair', () => {
    const pairs = [
      { aId: 1, bId: 2 },
      { aId: 2, bId: 3 },
    ]
    const result = arrangeSeats(makeRoster(3), { rows: 1, cols: 3 }, plainRules, pairs, 1)
    expect(chartRows(result, { rows: 1, cols: 3 })).toEqual(['3 1 2'])
    expect(result.report.unsatisfiedExclusions).toEqual([pairs[0]])
    expect(result.report.unsatisfiedExclusions[0]).toBe(pairs[0])
  })

  it('ignores pairs with a student who has no cell', () => {
    const result = arrangeSeats(makeRoster(3), { rows: 1, cols: 2 }, plainRules, [{ aId: 2, bId: 3 }, { aId: 9, bId: 1 }], 1)
    expect(chartRows(result, { rows: 1, cols: 2 })).toEqual(['1 2'])
    expect(result.report.unsatisfiedExclusions).toEqual([])
  })

  it.each([
    [0, 16000],
    [1, 16000],
    [2, 16000],
    [3, 18000],
    [10, 60000],
    [13, 78000],
    [14, 80000],
    [70, 80000],
  ])('grants %i seated students a budget of %i steps', (seated, budget) => {
    expect(repairBudget(seated)).toBe(budget)
  })
})

describe('arrangeSeats: isolation', () => {
  it('neither moves nor reports a student whose neighbours are empty, and skips ids without a cell', () => {
    const alone = arrangeSeats([makeStudent(1)], { rows: 2, cols: 2 }, plainRules, [], 1, { isolatedIds: [1] })
    expect(alone.assignments).toEqual([{ seat: { row: 1, col: 1 }, studentId: 1 }])
    expect(alone.report.isolationViolatedIds).toEqual([])
    // 3 is overflow and 9 is not in the roster.
    const full = arrangeSeats(makeRoster(3), { rows: 1, cols: 2 }, plainRules, [], 1, { isolatedIds: [3, 9] })
    expect(chartRows(full, { rows: 1, cols: 2 })).toEqual(['1 2'])
    expect(full.report.isolationViolatedIds).toEqual([])
  })

  it('moves the neighbour away when no clear cell is free for the student', () => {
    const result = arrangeSeats(makeRoster(2), { rows: 1, cols: 3 }, plainRules, [], 1, { isolatedIds: [1] })
    expect(chartRows(result, { rows: 1, cols: 3 })).toEqual(['1 . 2'])
    expect(result.report.isolationViolatedIds).toEqual([])
  })

  it('moves the student to the first clear empty cell, which goes last in the order', () => {
    const result = arrangeSeats(makeRoster(3), { rows: 4, cols: 3 }, plainRules, [], 1, { isolatedIds: [2] })
    expect(result.assignments).toEqual([
      { seat: { row: 1, col: 1 }, studentId: 1 },
      { seat: { row: 1, col: 3 }, studentId: 3 },
      { seat: { row: 3, col: 1 }, studentId: 2 },
    ])
    expect(result.report.isolationViolatedIds).toEqual([])
  })

  it('keeps a marked student in the front rows and moves its neighbour instead', () => {
    const students = [makeStudent(1, { focusFront: true }), makeStudent(2)]
    const size = { rows: 5, cols: 1 }
    const marked = arrangeSeats(students, size, withFocus, [], 1, { isolatedIds: [1] })
    expect(chartRows(marked, size)).toEqual(['1', '.', '2', '.', '.'])
    const unmarked = arrangeSeats(students, size, plainRules, [], 1, { isolatedIds: [1] })
    expect(chartRows(unmarked, size)).toEqual(['.', '2', '.', '1', '.'])
  })

  it.each([
    { pairs: [], rows: ['1 . 3', '. 5 6', '7 . 9', '2 8 4'] },
    // 2 may not land next to its partner 7 at (3,1), so it takes (4,2) and 8 takes (4,1).
    { pairs: [{ aId: 2, bId: 7 }], rows: ['1 . 3', '. 5 6', '7 . 9', '8 2 4'] },
  ])('moves what neighbours it can and reports the student still flanked ($pairs.length pairs)', ({ pairs, rows }) => {
    // Rows 1 to 3 full, row 4 empty; 5 sits in the middle with neighbours 2, 8, 4 and 6.
    const size = { rows: 4, cols: 3 }
    const result = arrangeSeats(makeRoster(9), size, plainRules, pairs, 1, { isolatedIds: [5] })
    expect(chartRows(result, size)).toEqual(rows)
    expect(result.report.isolationViolatedIds).toEqual([5])
  })

  it('reports an isolated student on a full grid and moves nobody', () => {
    const size = { rows: 3, cols: 3 }
    const result = arrangeSeats(makeRoster(9), size, plainRules, [], 1, { isolatedIds: [5, 42] })
    expect(chartRows(result, size)).toEqual(['1 2 3', '4 5 6', '7 8 9'])
    expect(result.report.isolationViolatedIds).toEqual([5])
  })
})

describe('arrangeSeats: repeatability', () => {
  it('gives the same assignments in the same order for the same inputs and seed', () => {
    const students: SeatStudent[] = makeRoster(45, (i) => ({
      gender: i % 3 === 0 ? 'female' : 'male',
      heightCm: i % 7 === 0 ? null : 140 + ((i * 13) % 40),
      focusFront: i % 5 === 0,
    }))
    const pairs = [
      { aId: 1, bId: 2 },
      { aId: 5, bId: 9 },
      { aId: 12, bId: 13 },
    ]
    const rules: ArrangeRules = { sortRule: 'random', focusFrontEnabled: true, genderAlternate: true }
    const run = (): unknown => arrangeSeats(students, { rows: 7, cols: 7 }, rules, pairs, 2024, { isolatedIds: [3, 8] })
    expect(run()).toEqual(run())
  })
})
