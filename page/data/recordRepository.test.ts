import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installRecordingTransport, type RecordedCall } from '../platform/testing/recordingTransport'

const row = (id: number) => ({
  id,
  class_id: 1,
  name: `记录${id}`,
  rules_snapshot: '{}',
  seats: '[]',
  created_at: '2026-12-16T10:00:00.000Z',
})

// The host hands a select's rows over in two batches before answering them all.
function answerInBatches(batches: unknown[][]) {
  return ({ command, payload, onItems }: RecordedCall) => {
    if (command === 'plugin:sql|load') return (payload as { db: string }).db
    if (command === 'plugin:sql|execute') return [0, 0]
    for (const batch of batches) onItems?.(batch)
    return batches.flat()
  }
}

async function listWith(batches: unknown[][]) {
  vi.resetModules()
  installRecordingTransport(answerInBatches(batches))
  const { listRecords } = await import('./recordRepository')
  const seen: number[][] = []
  const answer = await listRecords(undefined, (records) => seen.push(records.map((record) => record.id)))
  return { answer, seen }
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  vi.restoreAllMocks()
  globalThis.__QUILLANE_IPC__ = undefined
})

describe('listing records as they arrive', () => {
  it('shows every record read so far and answers them all, read once', async () => {
    const { answer, seen } = await listWith([[row(9), row(8)], [row(7)]])
    expect(seen).toEqual([[9, 8], [9, 8, 7]])
    expect(answer.ok && answer.value.map((record) => record.id)).toEqual([9, 8, 7])
    expect(answer.ok && answer.value[0]).toMatchObject({ classId: 1, name: '记录9', seats: '[]' })
  })

  it('stops early reading at a row of the wrong shape and fails the whole list', async () => {
    const { answer, seen } = await listWith([[row(9)], [row(8), { ...row(7), seats: null }], [row(6)]])
    expect(seen).toEqual([[9]])
    expect(answer).toEqual({ ok: false, error: expect.objectContaining({ message: '查询排座记录失败' }) })
  })
})
