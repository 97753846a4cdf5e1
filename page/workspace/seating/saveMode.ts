// Which dialog "保存记录" opens: the choice between overwriting and a copy
// only for a changed chart of the record held in the same layout.
import type { LayoutMode } from '../../data/types'

export interface SaveModeInputs {
  loadedRecordId: number | null
  loadedRecordLayout: LayoutMode | null
  seatingLayout: LayoutMode
  unsaved: boolean
}

export function saveDialogFor(inputs: SaveModeInputs): 'save-mode' | 'record-name' {
  const holdsThisChart = inputs.loadedRecordId !== null && inputs.loadedRecordLayout === inputs.seatingLayout
  return holdsThisChart && inputs.unsaved ? 'save-mode' : 'record-name'
}
