// What a group card shows for each id: the student's name, or the bare id of
// a student the roster no longer holds.
import type { Gender, Student } from '../../data/types'

export interface GroupChip {
  id: number
  label: string
  gender: Gender | null
}

export function groupChips(group: readonly number[], studentById: ReadonlyMap<number, Student>): GroupChip[] {
  return group.map((id) => {
    const student = studentById.get(id)
    return student ? { id, label: student.name, gender: student.gender } : { id, label: String(id), gender: null }
  })
}
