// The seating tab's operations on the workspace state and the stores: generating
// and swapping both charts, the rules and pairs of the drawer, saving as a new
// record or over the held one, exporting, and the unsaved-changes dialog.
import { layoutGroupAreas, type SeatPosition } from '../../engine'
import { engineStudent } from '../../data/engineStudent'
import { createExclusion, deleteExclusion, listExclusions } from '../../data/exclusionRepository'
import { logger } from '../../data/logger'
import { updateRecord } from '../../data/recordRepository'
import { saveRuleConfig } from '../../data/ruleConfigRepository'
import { useRecordStore } from '../../data/stores/record'
import type { RecordChange, RuleConfig } from '../../data/types'
import { exportWorkbook } from '../exportWorkbook'
import { toastError, toastInfo, toastSuccess } from '../../ui/notice'
import type { ClassWorkspace } from '../classWorkspace'
import { areaChartPayload, gridChartPayload, type GroupLayoutInputs } from '../recordCodec'
import { capacityNotice, groupInputProblem, swapGroupSeats as exchangeAreaSeats } from './groupLayout'
import { saveDialogFor } from './saveMode'
import { emptyRosterNotice } from '../groupOptions'


export function createSeatingActions(workspace: ClassWorkspace) {
  const { state, seatingStore, studentStore, seatingUnsaved } = workspace
  const recordStore = useRecordStore()
  // A record request under way: a second press while it runs saves nothing.
  let saving = false

  function generateSeating(): void {
    if (state.seatingLayout === 'group') return generateGroupLayout()
    const schoolClass = workspace.currentClass.value
    if (!schoolClass) return
    seatingStore.generate(studentStore.students, { rows: schoolClass.rowCount, cols: schoolClass.colCount })
    toastSuccess('已生成座位表')
  }

  function generateGroupLayout(): void {
    const schoolClass = workspace.currentClass.value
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
    state.groupLayoutDirty = true
    toastSuccess('已交换座位')
  }

  async function saveRules(config: RuleConfig): Promise<void> {
    seatingStore.rules = config
    const answer = await saveRuleConfig(state.classId, config)
    if (!answer.ok) {
      toastError(answer.error)
      return
    }
    toastSuccess('规则已保存')
    state.rulePanelOpen = false
  }

  async function addExclusionPair(aId: number, bId: number): Promise<void> {
    const answer = await createExclusion(state.classId, aId, bId)
    if (!answer.ok) {
      toastError(answer.error)
      return
    }
    await seatingStore.loadExclusions(state.classId)
  }

  async function removeExclusionPair(aId: number, bId: number): Promise<void> {
    const listed = await listExclusions(state.classId)
    if (!listed.ok) {
      toastError(listed.error)
      return
    }
    const found = listed.value.find(
      (pair) => (pair.studentAId === aId && pair.studentBId === bId) || (pair.studentAId === bId && pair.studentBId === aId),
    )
    if (!found) return
    const removed = await deleteExclusion(found.id)
    if (!removed.ok) {
      toastError(removed.error)
      return
    }
    await seatingStore.loadExclusions(state.classId)
  }

  /**
   * The group inputs an area chart record stores: those typed when saving, but
   * where "每组" or "每排" holds no whole number (a cleared field), the number
   * the shown areas were made with, so the record never stores an empty text.
   */
  function areaInputs(): GroupLayoutInputs {
    const typed = state.groupLayoutOptions
    const madeWith = state.groupAreasMadeWith
    if (!madeWith) return typed
    return {
      ...typed,
      groupSize: Number.isInteger(typed.groupSize) ? typed.groupSize : madeWith.groupSize,
      layoutCols: Number.isInteger(typed.layoutCols) ? typed.layoutCols : madeWith.layoutCols,
    }
  }

  function requestSaveRecord(): void {
    // Areas whose own inputs are unknown are stored with the typed ones, which must then be whole numbers.
    const inputs = areaInputs()
    const stored = Number.isInteger(inputs.groupSize) && Number.isInteger(inputs.layoutCols)
    const problem = state.seatingLayout === 'group' && !stored ? groupInputProblem(inputs) : null
    if (problem) {
      toastInfo(problem)
      return
    }
    const dialog = saveDialogFor({
      loadedRecordId: state.loadedRecordId,
      loadedRecordLayout: state.loadedRecordLayout,
      seatingLayout: state.seatingLayout,
      unsaved: seatingUnsaved.value,
    })
    if (dialog === 'save-mode') {
      state.saveModeDialogOpen = true
      return
    }
    state.recordName = ''
    state.nameDialogOpen = true
  }

  function chooseSaveAsNew(): void {
    state.saveModeDialogOpen = false
    state.recordName = ''
    state.nameDialogOpen = true
  }

  function buildSeatingPayload(): RecordChange | null {
    if (state.seatingLayout === 'grid') {
      if (!seatingStore.hasResult) return null
      return gridChartPayload(seatingStore.assignments, seatingStore.rules, state.showName)
    }
    if (!state.groupAreas) return null
    return areaChartPayload(state.groupAreas, areaInputs(), seatingStore.rules, state.showName)
  }

  function clearUnsaved(): void {
    if (state.seatingLayout === 'grid') seatingStore.dirty = false
    else state.groupLayoutDirty = false
  }

  async function overwriteRecord(): Promise<void> {
    // Only a press in the open dialog counts: a second one while it fades out saves nothing.
    if (!state.saveModeDialogOpen || saving) return
    state.saveModeDialogOpen = false
    const recordId = state.loadedRecordId
    const payload = buildSeatingPayload()
    if (recordId === null || !payload) return
    saving = true
    try {
      const answer = await updateRecord(recordId, payload)
      if (!answer.ok) {
        if (answer.error.kind === 'not_found') {
          toastInfo('原记录已不存在，转为另存新记录')
          state.recordName = ''
          state.nameDialogOpen = true
        } else {
          toastError(answer.error)
        }
        return
      }
      clearUnsaved()
      toastSuccess(`已覆盖记录「${answer.value.name}」`)
    } finally {
      saving = false
    }
  }

  async function saveRecordAs(): Promise<void> {
    if (!state.nameDialogOpen || saving) return
    const name = state.recordName.trim()
    state.nameDialogOpen = false
    const payload = buildSeatingPayload()
    if (!payload) return
    const layout = state.seatingLayout
    saving = true
    try {
      const record = await recordStore.save(state.classId, { ...payload, name: name === '' ? null : name })
      if (!record) {
        // The store logged the failure and keeps its message; a silent press would read as saved.
        if (recordStore.error) toastError({ message: recordStore.error })
        return
      }
      state.loadedRecordId = record.id
      state.loadedRecordLayout = layout
      // The layout may have been switched while the request ran; clear the mark of the chart saved.
      if (layout === 'grid') seatingStore.dirty = false
      else state.groupLayoutDirty = false
      toastSuccess(`已保存记录「${record.name}」`)
    } finally {
      saving = false
    }
  }

  async function exportSeating(): Promise<void> {
    const schoolClass = workspace.currentClass.value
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
      context: { classId: state.classId },
    })
  }

  function discardAndSwitch(): void {
    seatingStore.reset()
    state.groupAreas = null
    state.groupAreasMadeWith = null
    state.groupLayoutDirty = false
    state.loadedRecordId = null
    state.loadedRecordLayout = null
    state.unsavedDialogOpen = false
    if (state.pendingTab) state.activeTab = state.pendingTab
    state.pendingTab = null
  }

  function keepEditing(): void {
    state.unsavedDialogOpen = false
    state.pendingTab = null
  }

  return {
    generateSeating,
    generateGroupLayout,
    swapGridSeats,
    swapGroupSeats,
    saveRules,
    addExclusionPair,
    removeExclusionPair,
    requestSaveRecord,
    chooseSaveAsNew,
    overwriteRecord,
    saveRecordAs,
    buildSeatingPayload,
    clearUnsaved,
    exportSeating,
    discardAndSwitch,
    keepEditing,
  }
}

export type SeatingActions = ReturnType<typeof createSeatingActions>
