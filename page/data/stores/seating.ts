import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import {
  arrangeSeats,
  swapSeatCells,
  type ArrangeReport,
  type ExclusionPair,
  type GridSize,
  type SeatAssignment,
  type SeatPosition,
} from '../../engine'
import { engineStudent } from '../engineStudent'
import { createExclusion, deleteExclusion, listExclusions } from '../exclusionRepository'
import { logger } from '../logger'
import { okResult, type Result } from '../result'
import { defaultRulesFor, getRuleConfig, saveRuleConfig } from '../ruleConfigRepository'
import type { Exclusion, RuleConfig, Student } from '../types'

export type SwapAnswer = { ok: true } | { ok: false; message: string }

// The open class's rules, its exclusion pairs (kept with their ids, so a pair
// is removed by its own row) and its grid chart.
export const useSeatingStore = defineStore('seating', () => {
  const rules = ref<RuleConfig>(defaultRulesFor(0))
  const assignments = ref<SeatAssignment[]>([])
  const report = ref<ArrangeReport | null>(null)
  const pairs = ref<Exclusion[]>([])
  const exclusions = computed<ExclusionPair[]>(() =>
    pairs.value.map((pair) => ({ aId: pair.studentAId, bId: pair.studentBId })),
  )
  const dirty = ref(false)
  const hasResult = computed(() => assignments.value.length > 0)

  /** The class's stored rules; on a failure (logged by the repository) the rules stay. */
  async function loadRules(classId: number): Promise<void> {
    const answer = await getRuleConfig(classId)
    if (answer.ok) rules.value = answer.value
  }

  /**
   * The rules become config at once, so a chart generated while the save runs
   * uses them, and stay as sent: the stored row keeps only isolated students
   * still in the class, which changes nothing an arrangement reads.
   */
  function saveRules(classId: number, config: RuleConfig): Promise<Result<RuleConfig>> {
    rules.value = config
    return saveRuleConfig(classId, config)
  }

  /** The class's pairs; on a failure it logs and keeps those it had, and answers the failure. */
  async function loadExclusions(classId: number): Promise<Result<void>> {
    const answer = await listExclusions(classId)
    if (!answer.ok) {
      logger.error('加载打散规则失败', answer.error, { classId })
      return answer
    }
    pairs.value = answer.value
    return okResult()
  }

  /** Stores a new pair and reloads the pairs; a failed reload is only logged. */
  async function addPair(classId: number, aId: number, bId: number): Promise<Result<void>> {
    const created = await createExclusion(classId, aId, bId)
    if (!created.ok) return created
    await loadExclusions(classId)
    return okResult()
  }

  /** Removes the pair of the two students, named in either order, and reloads the pairs. */
  async function removePair(classId: number, aId: number, bId: number): Promise<Result<void>> {
    const found = pairs.value.find(
      (pair) => (pair.studentAId === aId && pair.studentBId === bId) || (pair.studentAId === bId && pair.studentBId === aId),
    )
    if (!found) return okResult()
    const removed = await deleteExclusion(found.id)
    if (!removed.ok) return removed
    return loadExclusions(classId)
  }

  function generate(students: Student[], size: GridSize): void {
    const seatStudents = students.map(engineStudent)
    const { sortRule, focusFrontEnabled, genderAlternate, isolatedIds } = rules.value
    const result = arrangeSeats(
      seatStudents,
      size,
      { sortRule, focusFrontEnabled, genderAlternate },
      exclusions.value,
      undefined,
      { isolatedIds },
    )
    assignments.value = result.assignments
    report.value = result.report
    dirty.value = true
  }

  function swap(a: SeatPosition, b: SeatPosition): SwapAnswer {
    const cells = assignments.value.map(({ seat, studentId }) => ({ row: seat.row, col: seat.col, studentId }))
    const answer = swapSeatCells(cells, a, b)
    if (!answer.ok) return { ok: false, message: answer.message }
    assignments.value = answer.value.map(({ row, col, studentId }) => ({ seat: { row, col }, studentId }))
    dirty.value = true
    return { ok: true }
  }

  /** A chart read from a record, shown as saved. */
  function openChart(chart: SeatAssignment[]): void {
    assignments.value = chart
    dirty.value = false
  }

  function reset(): void {
    assignments.value = []
    report.value = null
    dirty.value = false
  }

  /** The mark of an unsaved chart goes once the chart is stored. */
  function markSaved(): void {
    dirty.value = false
  }

  return {
    rules,
    assignments,
    report,
    pairs,
    exclusions,
    dirty,
    hasResult,
    loadRules,
    saveRules,
    loadExclusions,
    addPair,
    removePair,
    generate,
    swap,
    openChart,
    markSaved,
    reset,
  }
})
