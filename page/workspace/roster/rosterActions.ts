// What the roster tab does with the workspace: the student dialog, the ticks
// and the bulk deletion, and the notice after an import.
import { toastSuccess } from '../../ui/notice'
import type { Student } from '../../data/types'
import type { ClassWorkspace } from '../classWorkspace'
import { initialStudentForm, studentFormFromStudent, studentInputFromForm } from './studentForm'

export function createRosterActions(workspace: ClassWorkspace) {
  const { state, studentStore, seatingStore } = workspace

  function openAddStudent(): void {
    state.editingStudent = null
    state.studentForm = initialStudentForm()
    state.studentDialogOpen = true
  }

  function openEditStudent(student: Student): void {
    state.editingStudent = student
    state.studentForm = studentFormFromStudent(student)
    state.studentDialogOpen = true
  }

  async function saveStudent(): Promise<void> {
    const input = studentInputFromForm(state.studentForm)
    const editing = state.editingStudent
    const saved = editing
      ? await studentStore.update(state.classId, editing.id, input)
      : await studentStore.create(state.classId, input)
    // A refusal stays in the roster's banner and the form stays as typed.
    if (!saved) return
    toastSuccess(editing ? '学生已更新' : '学生已添加')
    state.studentDialogOpen = false
  }

  function toggleSelected(id: number): void {
    if (state.selectedIds.has(id)) state.selectedIds.delete(id)
    else state.selectedIds.add(id)
  }

  async function deleteSelected(): Promise<void> {
    if (state.deleting) return
    state.deleting = true
    try {
      let count = 0
      // A Set keeps insertion order: the students go in the order they were ticked.
      for (const id of [...state.selectedIds]) {
        if (await studentStore.remove(state.classId, id)) count += 1
      }
      // The cascades took the removed students' pairs with them.
      await seatingStore.loadExclusions(state.classId)
      toastSuccess(`已删除 ${count} 名学生`)
      state.selectedIds.clear()
      state.deleteDialogOpen = false
    } finally {
      state.deleting = false
    }
  }

  function onImported(count: number): void {
    state.importDialogOpen = false
    toastSuccess(`成功导入 ${count} 名学生`)
  }

  return { openAddStudent, openEditStudent, saveStudent, toggleSelected, deleteSelected, onImported }
}

export type RosterActions = ReturnType<typeof createRosterActions>
