// A record store for component tests: reactive state the test sets, and
// actions that record their calls and answer what the test chose.
import { reactive } from 'vue'
import { vi } from 'vitest'
import type { SeatingRecord } from '../../data/types'

export function makeRecord(id: number, classId: number, fields: Partial<SeatingRecord> = {}): SeatingRecord {
  return {
    id,
    classId,
    name: `记录${id}`,
    rulesSnapshot: '{}',
    seats: '[]',
    createdAt: '2024-05-01T02:05:09.123Z',
    ...fields,
  }
}

export function createFakeRecordStore() {
  const store = reactive({
    records: [] as SeatingRecord[],
    loading: false,
    error: null as string | null,
    refresh: vi.fn(async (_classId?: number) => {}),
    // Like the real store: a deleted record leaves the list, the rest keep their order.
    remove: vi.fn(async (id: number) => {
      store.records = store.records.filter((record) => record.id !== id)
      return true
    }),
  })
  return store
}

export type FakeRecordStore = ReturnType<typeof createFakeRecordStore>
