// The shapes this module takes and gives: the data layer's student and row
// error, the engine's seat values, and the import's own result.
import type { ImportRowError, StudentInput } from '../data/types'

export type { Gender, ImportRowError, PodiumSide, Student } from '../data/types'
export type { AreaSeat, GridSize, GroupArea, SeatAssignment, StudentGroup } from '../engine/types'

/** One roster row read from a workbook: the five fields an import carries. */
export type ImportedStudent = Required<Pick<StudentInput, 'studentNo' | 'name' | 'gender' | 'heightCm' | 'score'>>

export interface ParsedImport {
  rows: ImportedStudent[]
  errors: ImportRowError[]
}
