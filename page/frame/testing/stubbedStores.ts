// The real class and record stores for component tests, from a testing
// Pinia: their state is what the test sets, and each action is a spy that
// answers what the test chose (the answers below until it chooses). Being the
// real stores, they cannot drift from what the screens use.
import { createTestingPinia } from '@pinia/testing'
import { vi, type Mock } from 'vitest'
import { useClassStore } from '../../data/stores/class'
import { useRecordStore } from '../../data/stores/record'
import { makeClass } from '../../data/testing/records'

type Stubbed<Store, Actions extends keyof Store> = Store & {
  [K in Actions]: Store[K] extends (...args: infer A) => infer R ? Mock<(...args: A) => R> : never
}

type ClassStore = ReturnType<typeof useClassStore>
type RecordStore = ReturnType<typeof useRecordStore>
export type StubbedClassStore = Stubbed<ClassStore, 'refresh' | 'create' | 'update' | 'remove'>
export type StubbedRecordStore = Stubbed<RecordStore, 'refresh' | 'save' | 'remove'>

export function stubStores(): { classStore: StubbedClassStore; recordStore: StubbedRecordStore } {
  createTestingPinia({ createSpy: vi.fn })
  const classStore = useClassStore() as StubbedClassStore
  const recordStore = useRecordStore() as StubbedRecordStore
  classStore.refresh.mockResolvedValue(undefined)
  classStore.create.mockImplementation(async (input) => makeClass(99, input))
  classStore.update.mockResolvedValue(true)
  classStore.remove.mockResolvedValue(true)
  recordStore.refresh.mockResolvedValue(undefined)
  recordStore.save.mockResolvedValue(null)
  // Like the real store: a deleted record leaves the list, the rest keep their order.
  recordStore.remove.mockImplementation(async (id) => {
    recordStore.records = recordStore.records.filter((record) => record.id !== id)
    return true
  })
  return { classStore, recordStore }
}
