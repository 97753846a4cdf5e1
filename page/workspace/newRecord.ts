// A chart saved as a new record through the store "record", as both tabs save:
// a failure is told to the teacher in one notice, so a silent press never
// reads as saved.
import { recordSaveFailedText, useRecordStore } from '../data/stores/record'
import type { RecordInput, SeatingRecord } from '../data/types'
import { toastError } from '../ui/notice'

/** The stored record, or null once the failure is shown (the store has logged it). */
export async function saveNewRecord(classId: number, input: RecordInput): Promise<SeatingRecord | null> {
  const recordStore = useRecordStore()
  const record = await recordStore.save(classId, input)
  // The store's message, unless a list refresh has cleared it meanwhile.
  if (!record) toastError({ message: recordStore.error || recordSaveFailedText })
  return record
}
