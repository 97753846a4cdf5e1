// The shapes this module takes and gives. Student, the seat-engine values and
// the import row error belong to the data layer and the engine; they are
// mirrored here with the same fields until those modules land, and then
// re-exported from there.

export type Gender = 'male' | 'female'
export type PodiumSide = 'top' | 'bottom' | 'left' | 'right'

export interface Student {
  id: number
  classId: number
  studentNo: string
  name: string
  gender: Gender
  heightCm: number | null
  score: number | null
  focusFront: boolean
  note: string | null
  createdAt: string
  updatedAt: string
}

export interface GridSize {
  rows: number
  cols: number
}

export interface SeatPosition {
  row: number
  col: number
}

export interface SeatAssignment {
  seat: SeatPosition
  studentId: number
}

export interface AreaSeat {
  row: number
  col: number
  studentId: number | null
}

export interface GroupArea {
  group: number
  bounds: { topRow: number; leftCol: number; width: number; height: number }
  seats: AreaSeat[]
}

export type StudentGroup = number[]

export interface ImportRowError {
  row: number
  reason: string
}

/** One roster row read from a workbook: the five fields an import carries. */
export interface ImportedStudent {
  studentNo: string
  name: string
  gender: Gender
  heightCm: number | null
  score: number | null
}

export interface ParsedImport {
  rows: ImportedStudent[]
  errors: ImportRowError[]
}
