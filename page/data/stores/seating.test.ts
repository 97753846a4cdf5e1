import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { dbError } from '../result'
import { createFakeRulesAndPairs, type FakeRulesAndPairs } from '../testing/fakeRulesAndPairs'
import { pupil as seatingPupil } from '../testing/records'
import type { Student } from '../types'

let stored: FakeRulesAndPairs
vi.mock('../exclusionRepository', () => ({
  listExclusions: (...args: Parameters<FakeRulesAndPairs['listExclusions']>) => stored.listExclusions(...args),
}))
vi.mock('../../engine', () => ({ arrangeSeats: vi.fn(), swapSeatCells: vi.fn() }))

const engine = await import('../../engine')
const { useSeatingStore } = await import('./seating')

// The store's own case: one student kept at the front, and a note it must not pass on.
const pupil = (id: number): Student => seatingPupil(id, { focusFront: id === 2, note: '不传给排座' })

const emptyReport = { unsatisfiedExclusions: [], focusFrontViolatedIds: [], overflowStudentIds: [], isolationViolatedIds: [] }

beforeEach(() => {
  setActivePinia(createPinia())
  vi.clearAllMocks()
  stored = createFakeRulesAndPairs()
})

describe('store "seating"', () => {
  it('starts with the default rules and no chart', () => {
    const store = useSeatingStore()
    expect(store.rules).toEqual({
      classId: 0,
      sortRule: 'height_asc',
      focusFrontEnabled: true,
      genderAlternate: true,
      isolatedIds: [],
    })
    expect(Object.keys(store.rules)).toEqual(['classId', 'sortRule', 'focusFrontEnabled', 'genderAlternate', 'isolatedIds'])
    expect([store.assignments, store.report, store.exclusions, store.dirty, store.hasResult]).toEqual([[], null, [], false, false])
  })

  it('generates with the reduced roster, the rules, the pairs and a fresh seed', async () => {
    const store = useSeatingStore()
    stored.pairs = [{ id: 9, classId: 1, studentAId: 1, studentBId: 3 }]
    await store.loadExclusions(1)
    store.rules = { classId: 1, sortRule: 'score_desc', focusFrontEnabled: false, genderAlternate: true, isolatedIds: [3] }
    const assignments = [{ seat: { row: 1, col: 1 }, studentId: 2 }]
    vi.mocked(engine.arrangeSeats).mockReturnValueOnce({ assignments, report: emptyReport })

    store.generate([pupil(1), pupil(2), pupil(3)], { rows: 2, cols: 3 })

    expect(engine.arrangeSeats).toHaveBeenCalledWith(
      [1, 2, 3].map((id) => {
        const { classId, note, createdAt, updatedAt, ...seat } = pupil(id)
        return seat
      }),
      { rows: 2, cols: 3 },
      { sortRule: 'score_desc', focusFrontEnabled: false, genderAlternate: true },
      [{ aId: 1, bId: 3 }],
      undefined,
      { isolatedIds: [3] },
    )
    expect([store.assignments, store.report, store.dirty, store.hasResult]).toEqual([assignments, emptyReport, true, true])
  })

  it('keeps its pairs when they cannot be loaded, with a log line only', async () => {
    const store = useSeatingStore()
    store.pairs = [{ id: 1, classId: 7, studentAId: 4, studentBId: 5 }]
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    stored.failing.add('listExclusions')
    await store.loadExclusions(7)
    expect(store.exclusions).toEqual([{ aId: 4, bId: 5 }])
    expect(logged).toHaveBeenCalledWith(expect.stringMatching(/加载打散规则失败$/), {
      error: dbError('查询打散规则失败'),
      classId: 7,
    })
    logged.mockRestore()
  })

  it('swaps through the engine on flat cells, and refuses two empty seats unchanged', () => {
    const store = useSeatingStore()
    store.assignments = [
      { seat: { row: 1, col: 1 }, studentId: 1 },
      { seat: { row: 1, col: 2 }, studentId: 2 },
    ]
    vi.mocked(engine.swapSeatCells).mockReturnValueOnce({ ok: false, message: '无法交换两个空位' })
    expect(store.swap({ row: 3, col: 3 }, { row: 3, col: 4 })).toEqual({ ok: false, message: '无法交换两个空位' })
    expect(store.dirty).toBe(false)

    vi.mocked(engine.swapSeatCells).mockReturnValueOnce({
      ok: true,
      value: [
        { row: 1, col: 2, studentId: 2 },
        { row: 2, col: 2, studentId: 1 },
      ],
    })
    expect(store.swap({ row: 1, col: 1 }, { row: 2, col: 2 })).toEqual({ ok: true })
    expect(engine.swapSeatCells).toHaveBeenLastCalledWith(
      [
        { row: 1, col: 1, studentId: 1 },
        { row: 1, col: 2, studentId: 2 },
      ],
      { row: 1, col: 1 },
      { row: 2, col: 2 },
    )
    expect(store.assignments).toEqual([
      { seat: { row: 1, col: 2 }, studentId: 2 },
      { seat: { row: 2, col: 2 }, studentId: 1 },
    ])
    expect(store.dirty).toBe(true)
  })

  it('resets the chart but keeps rules and pairs', () => {
    const store = useSeatingStore()
    store.rules = { ...store.rules, classId: 5 }
    store.pairs = [{ id: 1, classId: 5, studentAId: 1, studentBId: 2 }]
    store.assignments = [{ seat: { row: 1, col: 1 }, studentId: 1 }]
    store.dirty = true
    store.reset()
    expect([store.assignments, store.report, store.dirty]).toEqual([[], null, false])
    expect(store.rules.classId).toBe(5)
    expect(store.exclusions).toEqual([{ aId: 1, bId: 2 }])
  })
})
