// A class store for component tests: reactive state the test sets, and
// actions that record their calls and answer what the test chose.
import { reactive } from 'vue'
import { vi } from 'vitest'
import type { ClassInput, SchoolClass } from '../../data/types'

export function makeClass(id: number, fields: Partial<SchoolClass> = {}): SchoolClass {
  return {
    id,
    name: `班级${id}`,
    rowCount: 7,
    colCount: 8,
    layoutMode: 'grid',
    podiumSide: 'top',
    createdAt: '2024-05-01T02:05:09.123Z',
    updatedAt: '2024-05-01T02:05:09.123Z',
    ...fields,
  }
}

export function createFakeClassStore() {
  const store = reactive({
    classes: [] as SchoolClass[],
    loading: false,
    error: null as string | null,
    refresh: vi.fn(async () => {}),
    create: vi.fn(async (input: ClassInput): Promise<SchoolClass | null> => makeClass(99, input)),
    remove: vi.fn(async (_id: number) => true),
  })
  return store
}

export type FakeClassStore = ReturnType<typeof createFakeClassStore>
