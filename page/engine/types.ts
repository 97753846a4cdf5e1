// Plain values the seat-arrangement and grouping engine takes and answers.
// Rows and columns of grid seats count from 1 (row 1 is drawn at the top);
// cells of group areas count from 0, as the area chart record stores them.

export type Gender = 'male' | 'female'

/** The seven sort rules, in the order the rule drawer offers them. */
export const sortRules = [
  'height_asc',
  'height_desc',
  'score_asc',
  'score_desc',
  'random',
  'gender_balance',
  'score_balance',
] as const

export type SortRule = (typeof sortRules)[number]

/** The grouping strategies and remainder modes, in the order the screens offer them. */
export const groupingStrategies = ['random', 'gender_balanced', 'score_balanced'] as const
export const remainderModes = ['new_group', 'merge_front'] as const

export type GroupingStrategy = (typeof groupingStrategies)[number]

export type RemainderMode = (typeof remainderModes)[number]

/** A student reduced to what arranging needs; the engine reads id, gender, heightCm, score, focusFront. */
export interface SeatStudent {
  id: number
  studentNo: string
  name: string
  gender: Gender
  heightCm: number | null
  score: number | null
  focusFront: boolean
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

/** The flat form of a SeatAssignment, used by swaps. */
export interface SeatCell {
  row: number
  col: number
  studentId: number
}

/** Two students who must not sit side by side. */
export interface ExclusionPair {
  aId: number
  bId: number
}

/** The rules an arrangement had to break. */
export interface ArrangeReport {
  unsatisfiedExclusions: ExclusionPair[]
  focusFrontViolatedIds: number[]
  overflowStudentIds: number[]
  isolationViolatedIds: number[]
}

export interface ArrangeResult {
  assignments: SeatAssignment[]
  report: ArrangeReport
}

export interface ArrangeRules {
  sortRule: SortRule
  focusFrontEnabled: boolean
  genderAlternate: boolean
}

export interface ArrangeOptions {
  /** Students who should sit with no direct neighbour, in configuration order. */
  isolatedIds: number[]
}

export type SwapResult = { ok: true; value: SeatCell[] } | { ok: false; message: string }

/** What grouping reads of a student: a SeatStudent or a full Student will do. */
export interface GroupingStudent {
  id: number
  gender: Gender
  score: number | null
}

export interface GroupingOptions {
  groupSize: number
  strategy: GroupingStrategy
  remainder: RemainderMode
  seed?: number
}

export interface GroupLayoutOptions {
  rows: number
  cols: number
  groupSize: number
  layoutCols: number
  strategy: GroupingStrategy
  remainder: RemainderMode
  seed?: number
}

/** The ids of one group's students, in the order they were dealt. */
export type StudentGroup = number[]

// Field order of the three area types below is the order the saved area chart
// record writes them in; keep it when building these objects.

export interface AreaSeat {
  row: number
  col: number
  studentId: number | null
}

export interface GroupAreaBounds {
  topRow: number
  leftCol: number
  width: number
  height: number
}

export interface GroupArea {
  group: number
  bounds: GroupAreaBounds
  seats: AreaSeat[]
}

/** Which number of the options is not a whole number of at least 1. */
export type InvalidGroupOption = 'groupSize' | 'layoutCols'

export type GroupLayoutResult =
  | { ok: true; areas: GroupArea[]; groups: StudentGroup[] }
  | { ok: false; reason: 'capacity'; lacking: 'cols' | 'rows'; needed: number; available: number }
  | { ok: false; reason: 'invalid_option'; option: InvalidGroupOption }
