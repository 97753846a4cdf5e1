import { defineStore } from 'pinia'
import { ref, shallowRef } from 'vue'
import { logger } from '../logger'
import { createRecord, deleteRecord, listRecords } from '../recordRepository'
import type { AppError } from '../result'
import type { RecordInput, SeatingRecord } from '../types'

/** The log text and message of a failed save. */
export const recordSaveFailedText = '保存排座记录失败'

export const useRecordStore = defineStore('record', () => {
  // A school's records run to thousands with their chart texts: the list is
  // replaced as a whole, never changed in place, so its rows stay plain objects.
  const records = shallowRef<SeatingRecord[]>([])
  const loading = ref(false)
  const error = ref<string | null>(null)

  function fail(text: string, failure: AppError, context: Record<string, unknown>): void {
    error.value = failure.message
    logger.error(text, failure, context)
  }

  // The newest refresh wins when two overlap.
  let latest = 0

  // An empty list shows the newest records as soon as they arrive; a list
  // already shown stays as it is until the new one is whole, so what the
  // teacher sees never shrinks and grows again.
  async function refresh(classId?: number): Promise<void> {
    const mine = ++latest
    const early = records.value.length === 0
    loading.value = true
    error.value = null
    try {
      const answer = await listRecords(
        classId,
        early
          ? (leading) => {
              if (mine === latest) records.value = leading
            }
          : undefined,
      )
      if (mine !== latest) return
      if (answer.ok) {
        records.value = answer.value
      } else {
        if (early) records.value = []
        fail('加载排座记录失败', answer.error, { classId })
      }
    } finally {
      if (mine === latest) loading.value = false
    }
  }

  // The records page reloads on entry, so the list is left as it is.
  async function save(classId: number, input: RecordInput): Promise<SeatingRecord | null> {
    const answer = await createRecord(classId, input)
    if (!answer.ok) {
      fail(recordSaveFailedText, answer.error, { classId })
      return null
    }
    return answer.value
  }

  async function remove(id: number): Promise<boolean> {
    const answer = await deleteRecord(id)
    if (!answer.ok) {
      fail('删除排座记录失败', answer.error, { id })
      return false
    }
    records.value = records.value.filter((record) => record.id !== id)
    return true
  }

  return { records, loading, error, refresh, save, remove }
})
