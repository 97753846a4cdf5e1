// The two JSON texts of a saved record, both ways. These texts are stored
// data: the key order and the shapes must not drift, so every writer builds
// its objects key by key and the reader tells the kinds apart by `seats` alone.
import type {
  GroupArea,
  GroupingStrategy,
  RemainderMode,
  SeatAssignment,
  StudentGroup,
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
  /** `showName` null: keep the current value (the snapshot could not be read, see `log`). */
  | { ok: true; chart: RecordChart; showName: boolean | null; log?: typeof unreadableRulesLog }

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

function readChart(value: unknown): RecordChart | null {
  if (isObject(value) && 'groups' in value) {
    // A list is drawn card by card; anything else could not be drawn at all.
    return Array.isArray(value.groups) ? { kind: 'grouping', groups: value.groups as StudentGroup[] } : null
  }
  if (isObject(value) && value.layout === 'group') {
    return Array.isArray(value.areas) ? { kind: 'area', areas: value.areas as GroupArea[] } : null
  }
  if (!Array.isArray(value) || value.some((element) => element === null)) return null
  const assignments = value.map((element: { row?: unknown; col?: unknown; student_id?: unknown }) => ({
    seat: { row: element.row as number, col: element.col as number },
    studentId: element.student_id as number,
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
  const showName = !(isObject(parsedRules.value) && parsedRules.value.showName === false)
  return { ok: true, chart, showName }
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
