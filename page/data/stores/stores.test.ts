import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { conflictError, dbError, errResult, okResult, type Result } from '../result'
import type { SchoolClass, SeatingRecord } from '../types'

vi.mock('../classRepository', () => ({
  listClasses: vi.fn(),
  createClass: vi.fn(),
  updateClass: vi.fn(),
  deleteClass: vi.fn(),
}))
vi.mock('../studentRepository', () => ({
  listStudents: vi.fn(),
  createStudent: vi.fn(),
  updateStudent: vi.fn(),
  deleteStudent: vi.fn(),
  importStudents: vi.fn(),
}))
vi.mock('../recordRepository', () => ({
  listRecords: vi.fn(),
  createRecord: vi.fn(),
  deleteRecord: vi.fn(),
}))

const classes = await import('../classRepository')
const students = await import('../studentRepository')
const records = await import('../recordRepository')
const { useClassStore } = await import('./class')
const { useStudentStore } = await import('./student')
const { useRecordStore } = await import('./record')

const aClass = (id: number): SchoolClass => ({
  id,
  name: `班级${id}`,
  rowCount: 6,
  colCount: 8,
  layoutMode: 'grid',
  podiumSide: 'top',
  createdAt: '2024-05-01T02:05:09.123Z',
  updatedAt: '2024-05-01T02:05:09.123Z',
})
const aRecord = (id: number): SeatingRecord => ({
  id,
  classId: 1,
  name: `记录${id}`,
  rulesSnapshot: '{}',
  seats: '[]',
  createdAt: '2024-05-01T02:05:09.123Z',
})

let logged: ReturnType<typeof vi.spyOn>
beforeEach(() => {
  setActivePinia(createPinia())
  vi.clearAllMocks()
  logged = vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => logged.mockRestore())

describe('store "class"', () => {
  it('keeps its list on a failed refresh, shows the error, and ends loading', async () => {
    const store = useClassStore()
    vi.mocked(classes.listClasses).mockResolvedValueOnce(okResult([aClass(2), aClass(1)]))
    await store.refresh()
    vi.mocked(classes.listClasses).mockResolvedValueOnce(errResult(dbError('查询班级列表失败')))
    const refreshing = store.refresh()
    expect(store.loading).toBe(true)
    await refreshing
    expect(store.classes.map((item) => item.id)).toEqual([2, 1])
    expect(store.error).toBe('查询班级列表失败')
    expect(store.loading).toBe(false)
    expect(logged).toHaveBeenCalledWith(expect.stringMatching(/\[error\] 加载班级列表失败$/), {
      error: { kind: 'db', message: '查询班级列表失败' },
    })
  })

  it('clears the error of a failed create through the refresh of a good one', async () => {
    const store = useClassStore()
    vi.mocked(classes.createClass).mockResolvedValueOnce(errResult(dbError('创建班级失败')))
    const input = { name: '一班', rowCount: 6, colCount: 8, layoutMode: 'grid' as const }
    await expect(store.create(input)).resolves.toBeNull()
    expect(store.error).toBe('创建班级失败')

    vi.mocked(classes.createClass).mockResolvedValueOnce(okResult(aClass(5)))
    vi.mocked(classes.listClasses).mockResolvedValueOnce(okResult([aClass(5)]))
    await expect(store.create(input)).resolves.toEqual(aClass(5))
    expect(store.error).toBeNull()
    expect(store.classes).toEqual([aClass(5)])
  })

  it('answers true or false for update and remove', async () => {
    const store = useClassStore()
    vi.mocked(classes.listClasses).mockResolvedValue(okResult([]))
    vi.mocked(classes.updateClass).mockResolvedValueOnce(
      errResult(conflictError('布局容量 25 小于现有学生数 30，无法保存')),
    )
    await expect(store.update(1, { rowCount: 5, colCount: 5 })).resolves.toBe(false)
    expect(store.error).toBe('布局容量 25 小于现有学生数 30，无法保存')
    vi.mocked(classes.deleteClass).mockResolvedValueOnce(okResult())
    await expect(store.remove(1)).resolves.toBe(true)
    expect(classes.listClasses).toHaveBeenCalledTimes(1)
  })
})

describe('store "student"', () => {
  it('refuses a taken number with the conflict text and one log line of its own', async () => {
    const store = useStudentStore()
    const conflict = conflictError('学号 07 在该班级中已存在')
    vi.mocked(students.createStudent).mockResolvedValueOnce(errResult(conflict))
    await expect(store.create(3, { studentNo: '07', name: '韩梅梅', gender: 'female' })).resolves.toBe(false)
    expect(store.error).toBe('学号 07 在该班级中已存在')
    expect(logged).toHaveBeenCalledTimes(1)
    expect(logged).toHaveBeenCalledWith(expect.stringMatching(/添加学生失败$/), { error: conflict })
    expect(students.listStudents).not.toHaveBeenCalled()
  })

  it('answers an import with row errors and still reloads the roster', async () => {
    const store = useStudentStore()
    const outcome = { imported: 0, errors: [{ row: 6, reason: '学号 2 在导入文件中重复' }] }
    vi.mocked(students.importStudents).mockResolvedValueOnce(okResult(outcome))
    vi.mocked(students.listStudents).mockResolvedValueOnce(okResult([]))
    await expect(store.importBatch(3, [])).resolves.toEqual(outcome)
    expect(students.listStudents).toHaveBeenCalledWith(3)

    vi.mocked(students.importStudents).mockResolvedValueOnce(errResult(dbError('导入学生失败')))
    await expect(store.importBatch(3, [])).resolves.toBeNull()
    expect(logged).toHaveBeenCalledWith(expect.stringMatching(/导入学生失败$/), {
      error: dbError('导入学生失败'),
      classId: 3,
    })
  })

  it('keeps the answer of a change when only its refresh fails', async () => {
    const store = useStudentStore()
    vi.mocked(students.deleteStudent).mockResolvedValueOnce(okResult())
    vi.mocked(students.listStudents).mockResolvedValueOnce(errResult(dbError('查询学生列表失败')))
    await expect(store.remove(3, 11)).resolves.toBe(true)
    expect(students.deleteStudent).toHaveBeenCalledWith(11)
    expect(store.error).toBe('查询学生列表失败')
  })
})

describe('store "record"', () => {
  it('saves without reloading and removes by filtering its list', async () => {
    const store = useRecordStore()
    vi.mocked(records.listRecords).mockResolvedValueOnce(okResult([aRecord(3), aRecord(2), aRecord(1)]))
    await store.refresh()
    vi.mocked(records.createRecord).mockResolvedValueOnce(okResult(aRecord(4)))
    await expect(store.save(1, { rulesSnapshot: '{}', seats: '[]' })).resolves.toEqual(aRecord(4))
    vi.mocked(records.deleteRecord).mockResolvedValue(okResult())
    await expect(store.remove(9)).resolves.toBe(true)
    expect(store.records.map((record) => record.id)).toEqual([3, 2, 1])
    await expect(store.remove(2)).resolves.toBe(true)
    expect(store.records.map((record) => record.id)).toEqual([3, 1])
    expect(records.listRecords).toHaveBeenCalledTimes(1)
  })

  it('fills an empty list as records arrive, keeps a shown one until the new one is whole, and lets the newest refresh win', async () => {
    const store = useRecordStore()
    type Leading = ((records: SeatingRecord[]) => void) | undefined
    const pending: Array<{ onLeading: Leading; finish: (answer: Result<SeatingRecord[]>) => void }> = []
    vi.mocked(records.listRecords).mockImplementation(
      (_classId, onLeading) => new Promise((finish) => pending.push({ onLeading, finish })),
    )
    const ids = () => store.records.map((record) => record.id)

    const first = store.refresh()
    pending[0].onLeading?.([aRecord(9)])
    expect(ids()).toEqual([9])
    expect(store.loading).toBe(true)
    pending[0].finish(okResult([aRecord(9), aRecord(8)]))
    await first
    expect(ids()).toEqual([9, 8])
    expect(store.loading).toBe(false)

    const again = store.refresh()
    expect(pending[1].onLeading).toBeUndefined()
    const newer = store.refresh()
    pending[2].finish(okResult([aRecord(7)]))
    await newer
    pending[1].finish(okResult([aRecord(1)]))
    await again
    expect(ids()).toEqual([7])

    store.records = []
    const failing = store.refresh()
    pending[3].onLeading?.([aRecord(5)])
    pending[3].finish(errResult(dbError('查询排座记录失败')))
    await failing
    expect(ids()).toEqual([])
    expect(store.error).toBe('查询排座记录失败')
  })

  it('logs a failed refresh with the class asked for', async () => {
    const store = useRecordStore()
    vi.mocked(records.listRecords).mockResolvedValueOnce(errResult(dbError('查询排座记录失败')))
    await store.refresh(4)
    expect(store.error).toBe('查询排座记录失败')
    expect(logged).toHaveBeenCalledWith(expect.stringMatching(/加载排座记录失败$/), {
      error: dbError('查询排座记录失败'),
      classId: 4,
    })
  })
})
