// The two JSON texts of a saved record, both ways. These texts are stored
// data: the key order and the shapes must not drift, so every writer builds
// its objects key by key and the reader tells the kinds apart by `seats` alone.
import {
  groupingStrategies,
  remainderModes,
  type GroupArea,
  type GroupingStrategy,
  type RemainderMode,
  type SeatAssignment,
  type StudentGroup,
} from '../engine'
import type { RecordChange, RuleConfig } from '../data/types'

export const unreadableSeatsLog = '解析历史排座记录失败'
export const unreadableRulesLog = '解析记录规则快照失败'

export type RecordChart =
  | { kind: 'grouping'; groups: StudentGroup[] }
  | { kind: 'area'; areas: GroupArea[] }
  | { kind: 'grid'; assignments: SeatAssignment[] }

export type RecordReading =
  | { ok: false; log: typeof unreadableSeatsLog }
  /**
   * `showName` null: keep the current value (the snapshot could not be read, see `log`).
   * `madeWith`: of an area chart, the group inputs stored with it, when they are whole and known.
   */
  | {
      ok: true
      chart: RecordChart
      showName: boolean | null
      madeWith?: GroupLayoutInputs
      log?: typeof unreadableRulesLog
    }

function parseJson(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) }
  } catch {
    return { ok: false }
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

const isWhole = (value: unknown): value is number => Number.isInteger(value)

function isIdList(value: unknown): value is number[] {
  return Array.isArray(value) && value.every(isWhole)
}

function isCell(value: unknown): value is Record<string, unknown> & { row: number; col: number } {
  return isObject(value) && isWhole(value.row) && isWhole(value.col)
}

// Seats off the grid and ids of students removed since stay readable: the
// views and workbooks leave out what they cannot place or name.
function isArea(value: unknown): value is GroupArea {
  if (!isObject(value) || !isWhole(value.group) || value.group < 1) return false
  const { bounds, seats } = value
  if (!isObject(bounds) || ![bounds.topRow, bounds.leftCol, bounds.width, bounds.height].every(isWhole)) return false
  return Array.isArray(seats) && seats.every((seat) => isCell(seat) && (seat.studentId === null || isWhole(seat.studentId)))
}

function isGridSeat(value: unknown): value is { row: number; col: number; student_id: number } {
  return isCell(value) && isWhole(value.student_id)
}

/** The chart of a record, or null unless every part that drawing it needs has its shape. */
function readChart(value: unknown): RecordChart | null {
  if (isObject(value) && 'groups' in value) {
    const { groups } = value
    return Array.isArray(groups) && groups.every(isIdList) ? { kind: 'grouping', groups } : null
  }
  if (isObject(value) && value.layout === 'group') {
    const { areas } = value
    return Array.isArray(areas) && areas.every(isArea) ? { kind: 'area', areas } : null
  }
  if (!Array.isArray(value) || !value.every(isGridSeat)) return null
  const assignments = value.map((element) => ({
    seat: { row: element.row, col: element.col },
    studentId: element.student_id,
  }))
  return { kind: 'grid', assignments }
}

/** What opening a record sets in the workspace; nothing when its seats cannot be read. */
export function readRecord(seats: string, rulesSnapshot: string): RecordReading {
  const parsedSeats = parseJson(seats)
  const chart = parsedSeats.ok ? readChart(parsedSeats.value) : null
  if (!chart) return { ok: false, log: unreadableSeatsLog }
  const parsedRules = parseJson(rulesSnapshot)
  if (!parsedRules.ok) return { ok: true, chart, showName: null, log: unreadableRulesLog }
  const snapshot = parsedRules.value
  const showName = !(isObject(snapshot) && snapshot.showName === false)
  const madeWith = chart.kind === 'area' && isObject(snapshot) ? readGroupInputs(snapshot.group) : null
  return madeWith ? { ok: true, chart, showName, madeWith } : { ok: true, chart, showName }
}

function readGroupInputs(value: unknown): GroupLayoutInputs | null {
  if (!isObject(value)) return null
  const { groupSize, layoutCols, strategy, remainder } = value
  if (!isWhole(groupSize) || groupSize < 1 || !isWhole(layoutCols) || layoutCols < 1) return null
  if (!groupingStrategies.includes(strategy as GroupingStrategy) || !remainderModes.includes(remainder as RemainderMode)) return null
  return { groupSize, layoutCols, strategy: strategy as GroupingStrategy, remainder: remainder as RemainderMode }
}

export interface GroupLayoutInputs {
  groupSize: number
  layoutCols: number
  strategy: GroupingStrategy
  remainder: RemainderMode
}

export interface GroupingInputs {
  groupSize: number
  strategy: GroupingStrategy
  remainder: RemainderMode
}

/** A grid chart record: occupied seats in the list's order, the rules in force and the name switch. */
export function gridChartPayload(assignments: SeatAssignment[], rules: RuleConfig, showName: boolean): RecordChange {
  const seats = assignments.map(({ seat, studentId }) => ({ row: seat.row, col: seat.col, student_id: studentId }))
  const rulesSnapshot = {
    classId: rules.classId,
    sortRule: rules.sortRule,
    focusFrontEnabled: rules.focusFrontEnabled,
    genderAlternate: rules.genderAlternate,
    isolatedIds: [...rules.isolatedIds],
    showName,
  }
  return { seats: JSON.stringify(seats), rulesSnapshot: JSON.stringify(rulesSnapshot) }
}

/** An area chart record: the areas as laid out and swapped, the inputs and rules at saving time. */
export function areaChartPayload(
  areas: GroupArea[],
  inputs: GroupLayoutInputs,
  rules: RuleConfig,
  showName: boolean,
): RecordChange {
  const seats = {
    layout: 'group',
    areas: areas.map((area) => ({
      group: area.group,
      bounds: {
        topRow: area.bounds.topRow,
        leftCol: area.bounds.leftCol,
        width: area.bounds.width,
        height: area.bounds.height,
      },
      seats: area.seats.map((seat) => ({ row: seat.row, col: seat.col, studentId: seat.studentId })),
    })),
  }
  const rulesSnapshot = {
    layout_mode: 'group',
    group: {
      groupSize: inputs.groupSize,
      layoutCols: inputs.layoutCols,
      strategy: inputs.strategy,
      remainder: inputs.remainder,
    },
    sortRule: rules.sortRule,
    focusFrontEnabled: rules.focusFrontEnabled,
    genderAlternate: rules.genderAlternate,
    isolatedIds: [...rules.isolatedIds],
    showName,
  }
  return { seats: JSON.stringify(seats), rulesSnapshot: JSON.stringify(rulesSnapshot) }
}

/** A grouping record: the groups as dealt, the grouping inputs and the name switch. */
export function groupingPayload(groups: StudentGroup[], inputs: GroupingInputs, showName: boolean): RecordChange {
  const seats = { groups: groups.map((group) => [...group]) }
  const rulesSnapshot = {
    layout_mode: 'group',
    groupSize: inputs.groupSize,
    strategy: inputs.strategy,
    remainder: inputs.remainder,
    showName,
  }
  return { seats: JSON.stringify(seats), rulesSnapshot: JSON.stringify(rulesSnapshot) }
}
