// Stand-in for the class store until the data layer lands: the same names
// and answers, kept in memory. Replaced wholesale by the real store.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import type { ClassInput, SchoolClass } from '../types'

export const useClassStore = defineStore('class', () => {
  const classes = ref<SchoolClass[]>([])
  const loading = ref(false)
  const error = ref<string | null>(null)
  const kept: SchoolClass[] = []
  let nextId = 1

  async function refresh(): Promise<void> {
    loading.value = true
    error.value = null
    classes.value = [...kept].reverse()
    loading.value = false
  }

  async function create(input: ClassInput): Promise<SchoolClass | null> {
    const inRange = (n: number) => Number.isInteger(n) && n >= 1 && n <= 15
    if (!inRange(input.rowCount) || !inRange(input.colCount)) {
      error.value = '创建班级失败'
      return null
    }
    const now = new Date().toISOString()
    const row: SchoolClass = { id: nextId++, podiumSide: 'top', ...input, createdAt: now, updatedAt: now } as SchoolClass
    kept.push(row)
    await refresh()
    return row
  }

  async function remove(id: number): Promise<boolean> {
    const at = kept.findIndex((c) => c.id === id)
    if (at >= 0) kept.splice(at, 1)
    await refresh()
    return true
  }

  return { classes, loading, error, refresh, create, remove }
})
