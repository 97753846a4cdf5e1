// The seating tab's slice of the class page and its operations on it and the
// store "seating": generating and swapping both charts, the rules and pairs of
// the drawer, exporting, the unsaved-changes guard and its dialog, and showing
// an opened chart record. Saving, with its two dialogs, is `save`
// (`seatingSave.ts`).
import { computed, reactive } from 'vue'
import { layoutGroupAreas, type GroupArea, type SeatAssignment, type SeatPosition } from '../../engine'
import { engineStudent } from '../../data/engineStudent'
import type { LayoutMode, RuleConfig } from '../../data/types'
import { exportWorkbook } from '../exportWorkbook'
import { toastError, toastInfo, toastSuccess } from '../../ui/notice'
import type { GroupLayoutInputs } from '../recordCodec'
import { initialSeatingSlice, type WorkspaceContext, type WorkspaceTab } from '../workspaceState'
import { capacityNotice, groupInputProblem, swapGroupSeats as exchangeAreaSeats } from './groupLayout'
import { createSeatingSave } from './seatingSave'
import { emptyRosterNotice } from '../groupOptions'

export function createSeatingTab(context: WorkspaceContext) {
  const { classId, seatingStore, studentStore, currentClass } = context
  const state = reactive(initialSeatingSlice())

  /** The unsaved mark of the chart of the current layout. */
  const unsaved = computed(() => (state.seatingLayout === 'grid' ? seatingStore.dirty : state.groupLayoutDirty))
  const save = createSeatingSave(context, state, unsaved)

  function generateSeating(): void {
    if (state.seatingLayout === 'group') return generateGroupLayout()
    const schoolClass = currentClass.value
    if (!schoolClass) return
    seatingStore.generate(studentStore.students, { rows: schoolClass.rowCount, cols: schoolClass.colCount })
    toastSuccess('已生成座位表')
  }

  function generateGroupLayout(): void {
    const schoolClass = currentClass.value
    if (!schoolClass) return
    if (studentStore.students.length === 0) {
      toastInfo(emptyRosterNotice)
      return
    }
    const options = state.groupLayoutOptions
    const problem = groupInputProblem(options)
    if (problem) {
      toastInfo(problem)
      return
    }
    const result = layoutGroupAreas(studentStore.students.map(engineStudent), {
      rows: schoolClass.rowCount,
      cols: schoolClass.colCount,
      groupSize: options.groupSize,
      layoutCols: options.layoutCols,
      strategy: options.strategy,
      remainder: options.remainder,
    })
    if (!result.ok) {
      // The inputs were checked above, so only capacity is left.
      if (result.reason === 'capacity') toastInfo(capacityNotice(result))
      return
    }
    state.groupAreas = result.areas
    state.groupAreasMadeWith = { ...options }
    state.groupLayoutDirty = true
    toastSuccess('已生成小组式座位表')
  }

  function swapGridSeats(a: SeatPosition, b: SeatPosition): void {
    const answer = seatingStore.swap(a, b)
    if (!answer.ok) {
      toastInfo(answer.message || '无法交换')
      return
    }
    toastSuccess('已交换座位')
  }

  function swapGroupSeats(a: SeatPosition, b: SeatPosition): void {
    if (!state.groupAreas) return
    if (!exchangeAreaSeats(state.groupAreas, a, b)) return
    // A changed chart is a new list, so a save under way can tell it from the one it sent.
    state.groupAreas = [...state.groupAreas]
    state.groupLayoutDirty = true
    toastSuccess('已交换座位')
  }

  function chooseLayout(layout: LayoutMode): void {
    state.seatingLayout = layout
  }

  function openRules(): void {
    state.rulePanelOpen = true
  }

  function closeRules(): void {
    state.rulePanelOpen = false
  }

  async function saveRules(config: RuleConfig): Promise<void> {
    const answer = await seatingStore.saveRules(classId, config)
    if (!answer.ok) {
      toastError(answer.error)
      return
    }
    toastSuccess('规则已保存')
    state.rulePanelOpen = false
  }

  async function addExclusionPair(aId: number, bId: number): Promise<void> {
    const answer = await seatingStore.addPair(classId, aId, bId)
    if (!answer.ok) toastError(answer.error)
  }

  async function removeExclusionPair(aId: number, bId: number): Promise<void> {
    const answer = await seatingStore.removePair(classId, aId, bId)
    if (!answer.ok) toastError(answer.error)
  }

  async function exportSeating(): Promise<void> {
    const schoolClass = currentClass.value
    if (!schoolClass) return
    const grid = state.seatingLayout === 'grid'
    const areas = state.groupAreas
    if (grid ? seatingStore.assignments.length === 0 : !areas) return
    const students = studentStore.students
    await exportWorkbook({
      defaultPath: `${schoolClass.name}-${grid ? '座位表' : '小组座位表'}.xlsx`,
      build: ({ buildSeatingWorkbook, buildGroupSeatingWorkbook }) =>
        grid
          ? buildSeatingWorkbook(
              { rows: schoolClass.rowCount, cols: schoolClass.colCount },
              seatingStore.assignments,
              students,
              schoolClass.podiumSide,
            )
          : buildGroupSeatingWorkbook(areas!, students, schoolClass.podiumSide),
      done: grid ? '座位表已导出' : '小组座位表已导出',
      log: grid ? '导出 Excel 失败' : '导出小组座位 Excel 失败',
      context: { classId },
    })
  }

  /**
   * Leaving the seating tab with an unsaved chart asks first: answers true,
   * and opens the unsaved-changes dialog, when the tab must stay for now.
   */
  function holdLeaving(key: WorkspaceTab): boolean {
    if (!unsaved.value) return false
    state.pendingTab = key
    state.unsavedDialogOpen = true
    return true
  }

  function discardAndSwitch(): void {
    seatingStore.reset()
    state.groupAreas = null
    state.groupAreasMadeWith = null
    state.groupLayoutDirty = false
    state.loadedRecordId = null
    state.loadedRecordLayout = null
    state.unsavedDialogOpen = false
    if (state.pendingTab) context.showTab(state.pendingTab)
    state.pendingTab = null
  }

  function keepEditing(): void {
    state.unsavedDialogOpen = false
    state.pendingTab = null
  }

  /** An opened area chart record: its areas, as saved, held for overwriting. */
  function showAreaChart(recordId: number, areas: GroupArea[], madeWith: GroupLayoutInputs | null): void {
    state.groupAreas = areas
    state.groupAreasMadeWith = madeWith
    state.groupLayoutDirty = false
    state.seatingLayout = 'group'
    state.loadedRecordId = recordId
    state.loadedRecordLayout = 'group'
  }

  /** An opened grid chart record: the store's chart, as saved, held for overwriting. */
  function showGridChart(recordId: number, assignments: SeatAssignment[]): void {
    seatingStore.openChart(assignments)
    state.seatingLayout = 'grid'
    state.loadedRecordId = recordId
    state.loadedRecordLayout = 'grid'
  }

  function setShowName(value: boolean): void {
    state.showName = value
  }

  return {
    state,
    unsaved,
    generateSeating,
    generateGroupLayout,
    swapGridSeats,
    swapGroupSeats,
    chooseLayout,
    openRules,
    closeRules,
    saveRules,
    addExclusionPair,
    removeExclusionPair,
    save,
    exportSeating,
    holdLeaving,
    discardAndSwitch,
    keepEditing,
    showAreaChart,
    showGridChart,
    setShowName,
  }
}

export type SeatingTab = ReturnType<typeof createSeatingTab>
