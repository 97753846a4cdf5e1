// "保存记录" of the seating tab: which dialog it opens, saving as a new record
// or over the held one, and the record texts of the chart shown. Each request
// works on the chart shown at the press: the teacher may switch the layout or
// change the chart while it runs, and only the chart as sent may be marked
// saved, or the guard would let a change go unasked.
import type { ComputedRef } from 'vue'
import type { GroupArea, SeatAssignment } from '../../engine'
import { updateRecord } from '../../data/recordRepository'
import type { LayoutMode, RecordChange } from '../../data/types'
import { toastError, toastInfo, toastSuccess } from '../../ui/notice'
import { saveNewRecord } from '../newRecord'
import { areaChartPayload, gridChartPayload, type GroupLayoutInputs } from '../recordCodec'
import type { SeatingSlice, WorkspaceContext } from '../workspaceState'
import { groupInputProblem } from './groupLayout'
import { saveDialogFor } from './saveMode'

/** A chart as a save was pressed on it: its layout and the chart itself. */
interface PressedChart {
  layout: LayoutMode
  chart: readonly SeatAssignment[] | readonly GroupArea[] | null
}

/** `unsaved`: the mark of the chart of the current layout. */
export function createSeatingSave(context: WorkspaceContext, state: SeatingSlice, unsaved: ComputedRef<boolean>) {
  const { classId, seatingStore } = context
  // A record request under way: a second press while it runs saves nothing.
  let saving = false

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
      unsaved: unsaved.value,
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

  function closeSaveMode(): void {
    state.saveModeDialogOpen = false
  }

  function closeNameDialog(): void {
    state.nameDialogOpen = false
  }

  function buildSeatingPayload(): RecordChange | null {
    if (state.seatingLayout === 'grid') {
      if (!seatingStore.hasResult) return null
      return gridChartPayload(seatingStore.assignments, seatingStore.rules, state.showName)
    }
    if (!state.groupAreas) return null
    return areaChartPayload(state.groupAreas, areaInputs(), seatingStore.rules, state.showName)
  }

  /** The chart of the layout shown; every change of a chart makes it a new value. */
  function pressedChart(): PressedChart {
    const layout = state.seatingLayout
    return { layout, chart: layout === 'grid' ? seatingStore.assignments : state.groupAreas }
  }

  /** Clears the unsaved mark of the chart a save sent, unless that chart has changed since. */
  function clearUnsaved({ layout, chart }: PressedChart): void {
    if (layout === 'grid') {
      if (seatingStore.assignments === chart) seatingStore.markSaved()
    } else if (state.groupAreas === chart) {
      state.groupLayoutDirty = false
    }
  }

  async function overwriteRecord(): Promise<void> {
    // Only a press in the open dialog counts: a second one while it fades out saves nothing.
    if (!state.saveModeDialogOpen || saving) return
    state.saveModeDialogOpen = false
    const recordId = state.loadedRecordId
    const pressed = pressedChart()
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
      clearUnsaved(pressed)
      toastSuccess(`已覆盖记录「${answer.value.name}」`)
    } finally {
      saving = false
    }
  }

  async function saveRecordAs(): Promise<void> {
    if (!state.nameDialogOpen || saving) return
    const name = state.recordName.trim()
    state.nameDialogOpen = false
    const pressed = pressedChart()
    const payload = buildSeatingPayload()
    if (!payload) return
    saving = true
    try {
      const record = await saveNewRecord(classId, { ...payload, name: name === '' ? null : name })
      if (!record) return
      state.loadedRecordId = record.id
      state.loadedRecordLayout = pressed.layout
      clearUnsaved(pressed)
      toastSuccess(`已保存记录「${record.name}」`)
    } finally {
      saving = false
    }
  }

  return {
    requestSaveRecord,
    chooseSaveAsNew,
    closeSaveMode,
    closeNameDialog,
    overwriteRecord,
    saveRecordAs,
    buildSeatingPayload,
  }
}

export type SeatingSave = ReturnType<typeof createSeatingSave>
