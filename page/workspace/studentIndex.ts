// The look-up from a student id to the student, as every view of the class
// page that names seated or grouped students builds it.
import type { Student } from '../data/types'

export function indexStudents(students: readonly Student[]): ReadonlyMap<number, Student> {
  return new Map(students.map((student) => [student.id, student]))
}
