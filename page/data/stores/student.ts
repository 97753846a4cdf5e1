import { defineStore } from 'pinia'
import { ref } from 'vue'
import { logger } from '../logger'
import type { AppError } from '../result'
import { createStudent, deleteStudent, importStudents, listStudents, updateStudent } from '../studentRepository'
import type { ImportResult, Student, StudentInput, StudentPatch } from '../types'

// One class's roster at a time: the class last refreshed.
export const useStudentStore = defineStore('student', () => {
  const students = ref<Student[]>([])
  const loading = ref(false)
  const error = ref<string | null>(null)

  function fail(text: string, failure: AppError, context?: Record<string, unknown>): void {
    error.value = failure.message
    logger.error(text, failure, context)
  }

  async function refresh(classId: number): Promise<void> {
    loading.value = true
    error.value = null
    try {
      const answer = await listStudents(classId)
      if (answer.ok) students.value = answer.value
      else fail('加载学生名单失败', answer.error, { classId })
    } finally {
      loading.value = false
    }
  }

  async function create(classId: number, input: StudentInput): Promise<boolean> {
    const answer = await createStudent(classId, input)
    if (!answer.ok) {
      fail('添加学生失败', answer.error)
      return false
    }
    await refresh(classId)
    return true
  }

  async function update(classId: number, id: number, patch: StudentPatch): Promise<boolean> {
    const answer = await updateStudent(id, patch)
    if (!answer.ok) {
      fail('更新学生失败', answer.error, { id })
      return false
    }
    await refresh(classId)
    return true
  }

  async function remove(classId: number, id: number): Promise<boolean> {
    const answer = await deleteStudent(id)
    if (!answer.ok) {
      fail('删除学生失败', answer.error, { id })
      return false
    }
    await refresh(classId)
    return true
  }

  // Row errors come back as a success with nothing imported; the roster is
  // reloaded in that case too.
  async function importBatch(classId: number, rows: StudentInput[]): Promise<ImportResult | null> {
    const answer = await importStudents(classId, rows)
    if (!answer.ok) {
      fail('导入学生失败', answer.error, { classId })
      return null
    }
    await refresh(classId)
    return answer.value
  }

  return { students, loading, error, refresh, create, update, remove, importBatch }
})
