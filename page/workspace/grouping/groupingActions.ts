// The grouping tab's slice of the class page and its actions: deal the roster
// into groups, save them as a grouping record, export them as the
// group-roster workbook, and show the groups of an opened record.
import { reactive } from 'vue'
import { makeGroups, type StudentGroup } from '../../engine'
import { toastInfo, toastSuccess } from '../../ui/notice'
import { initialGroupingSlice, type WorkspaceContext } from '../workspaceState'
import { exportWorkbook } from '../exportWorkbook'
import { saveNewRecord } from '../newRecord'
import { groupingPayload } from '../recordCodec'
import { engineStudent } from '../../data/engineStudent'
import { emptyRosterNotice, groupSizeNotice, readGroupSize } from '../groupOptions'

/** `showName`: the seating tab's check box, which every record stores. */
export function createGroupingTab(context: WorkspaceContext, showName: () => boolean) {
  const { classId, studentStore, currentClass } = context
  const state = reactive(initialGroupingSlice())

  function generateGroups(): void {
    const students = studentStore.students
    if (students.length === 0) {
      toastInfo(emptyRosterNotice)
      return
    }
    const groupSize = readGroupSize(state.groupingOptions.groupSize)
    if (groupSize === null) {
      toastInfo(groupSizeNotice)
      return
    }
    const roster = students.map(engineStudent)
    const { strategy, remainder } = state.groupingOptions
    state.groups = makeGroups(roster, { groupSize, strategy, remainder })
    state.groupingDirty = true
    toastSuccess('已生成分组')
  }

  // Always a new record under the automatic name: the grouping tab never
  // overwrites one, and the chart record the seating tab holds is not its own.
  async function saveGroupsRecord(): Promise<void> {
    const groups = state.groups
    if (!groups) return
    // The snapshot stores the size as a number from the offered bounds.
    const groupSize = readGroupSize(state.groupingOptions.groupSize)
    if (groupSize === null) {
      toastInfo(groupSizeNotice)
      return
    }
    const inputs = { ...state.groupingOptions, groupSize }
    const record = await saveNewRecord(classId, groupingPayload(groups, inputs, showName()))
    if (!record) return
    state.groupingDirty = false
    toastSuccess(`已保存记录「${record.name}」`)
  }

  async function exportGroupRoster(): Promise<void> {
    const schoolClass = currentClass.value
    const groups = state.groups
    if (!schoolClass || !groups) return
    const students = studentStore.students
    await exportWorkbook({
      defaultPath: `${schoolClass.name}-分组名单.xlsx`,
      build: ({ buildGroupRosterWorkbook }) => buildGroupRosterWorkbook(groups, students),
      done: '分组名单已导出',
      log: '导出分组 Excel 失败',
      context: { classId },
    })
  }

  /** The groups of an opened grouping record, shown as saved. */
  function showGroups(groups: StudentGroup[]): void {
    state.groups = groups
    state.groupingDirty = false
  }

  return { state, generateGroups, saveGroupsRecord, exportGroupRoster, showGroups }
}

export type GroupingTab = ReturnType<typeof createGroupingTab>
