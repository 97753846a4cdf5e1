// The class name shown on a record's row; a class that is not loaded (or
// whose list failed to load) still gets a recognisable label.
import type { SchoolClass } from '../data/types'

export function classNameOf(classes: readonly SchoolClass[], classId: number): string {
  return classes.find((schoolClass) => schoolClass.id === classId)?.name ?? `班级 ${classId}`
}
