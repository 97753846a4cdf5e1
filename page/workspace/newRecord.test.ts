import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { dbError, errResult } from '../data/result'

vi.mock('../data/recordRepository', () => ({ createRecord: vi.fn() }))
const toasts = vi.hoisted(() => ({ toastError: vi.fn() }))
vi.mock('../ui/notice', () => toasts)

const { createRecord } = await import('../data/recordRepository')
const { saveNewRecord } = await import('./newRecord')

beforeEach(() => {
  setActivePinia(createPinia())
  vi.clearAllMocks()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

describe('a failed save as a new record', () => {
  it.each([
    { message: '数据库写入失败', shown: '数据库写入失败' },
    // A failure without words still tells the teacher the record was not saved.
    { message: '', shown: '保存排座记录失败' },
  ])('with the message "$message" shows "$shown" and answers no record', async ({ message, shown }) => {
    vi.mocked(createRecord).mockResolvedValue(errResult(dbError(message)))
    await expect(saveNewRecord(1, { seats: '[]', rulesSnapshot: '{}' })).resolves.toBeNull()
    expect(toasts.toastError).toHaveBeenCalledExactlyOnceWith({ message: shown })
  })
})
