// The records of the five tables as the page uses them, and what the screens
// hand the repositories to create or change them.

export type LayoutMode = 'grid' | 'group'
export type PodiumSide = 'top' | 'bottom' | 'left' | 'right'
export type { Gender, SortRule } from '../engine'
import type { Gender, SortRule } from '../engine'

export interface SchoolClass {
  id: number
  name: string
  rowCount: number
  colCount: number
  layoutMode: LayoutMode
  podiumSide: PodiumSide
  createdAt: string
  updatedAt: string
}

export interface ClassInput {
  name: string
  rowCount: number
  colCount: number
  layoutMode: LayoutMode
  podiumSide?: PodiumSide
}

export type ClassPatch = { [K in keyof ClassInput]?: ClassInput[K] | null }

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

export interface StudentInput {
  studentNo: string
  name: string
  gender: Gender
  heightCm?: number | null
  score?: number | null
  focusFront?: boolean
  note?: string | null
}

export type StudentPatch = { [K in keyof StudentInput]?: StudentInput[K] | null }

export interface Exclusion {
  id: number
  classId: number
  studentAId: number
  studentBId: number
}

// Field order matters: records keep this object as it is in their snapshot.
export interface RuleConfig {
  classId: number
  sortRule: SortRule
  focusFrontEnabled: boolean
  genderAlternate: boolean
  isolatedIds: number[]
}

export interface SeatingRecord {
  id: number
  classId: number
  name: string
  rulesSnapshot: string
  seats: string
  createdAt: string
}

export interface RecordInput {
  name?: string | null
  rulesSnapshot: string
  seats: string
}

export interface RecordChange {
  seats: string
  rulesSnapshot: string
}

export interface ImportRowError {
  row: number
  reason: string
}

export interface ImportResult {
  imported: number
  errors: ImportRowError[]
}
