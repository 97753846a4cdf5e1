import { defineStore } from 'pinia'
import { ref } from 'vue'
import { createClass, deleteClass, listClasses, updateClass } from '../classRepository'
import { logger } from '../logger'
import type { AppError } from '../result'
import type { ClassInput, ClassPatch, SchoolClass } from '../types'

export const useClassStore = defineStore('class', () => {
  const classes = ref<SchoolClass[]>([])
  const loading = ref(false)
  const error = ref<string | null>(null)

  function fail(text: string, failure: AppError): void {
    error.value = failure.message
    logger.error(text, failure)
  }

  async function refresh(): Promise<void> {
    loading.value = true
    error.value = null
    try {
      const answer = await listClasses()
      if (answer.ok) classes.value = answer.value
      else fail('加载班级列表失败', answer.error)
    } finally {
      loading.value = false
    }
  }

  async function create(input: ClassInput): Promise<SchoolClass | null> {
    const answer = await createClass(input)
    if (!answer.ok) {
      fail('创建班级失败', answer.error)
      return null
    }
    await refresh()
    return answer.value
  }

  async function update(id: number, patch: ClassPatch): Promise<boolean> {
    const answer = await updateClass(id, patch)
    if (!answer.ok) {
      fail('更新班级失败', answer.error)
      return false
    }
    await refresh()
    return true
  }

  async function remove(id: number): Promise<boolean> {
    const answer = await deleteClass(id)
    if (!answer.ok) {
      fail('删除班级失败', answer.error)
      return false
    }
    await refresh()
    return true
  }

  return { classes, loading, error, refresh, create, update, remove }
})
