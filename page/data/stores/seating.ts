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
import { listExclusions } from '../exclusionRepository'
import { logger } from '../logger'
import { defaultRulesFor } from '../ruleConfigRepository'
import type { RuleConfig, Student } from '../types'

export type SwapAnswer = { ok: true } | { ok: false; message: string }

// The grid chart of the open class.
export const useSeatingStore = defineStore('seating', () => {
  const rules = ref<RuleConfig>(defaultRulesFor(0))
  const assignments = ref<SeatAssignment[]>([])
  const report = ref<ArrangeReport | null>(null)
  const exclusions = ref<ExclusionPair[]>([])
  const dirty = ref(false)
  const hasResult = computed(() => assignments.value.length > 0)

  async function loadExclusions(classId: number): Promise<void> {
    const answer = await listExclusions(classId)
    if (!answer.ok) {
      logger.error('加载打散规则失败', answer.error, { classId })
      return
    }
    exclusions.value = answer.value.map((pair) => ({ aId: pair.studentAId, bId: pair.studentBId }))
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

  function reset(): void {
    assignments.value = []
    report.value = null
    dirty.value = false
  }

  return { rules, assignments, report, exclusions, dirty, hasResult, loadExclusions, generate, swap, reset }
})
