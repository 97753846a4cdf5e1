// The roster tab's slice of the class page and what changes it: the student
// dialog, the ticks and the bulk deletion, and the import dialog.
import { reactive } from 'vue'
import { toastSuccess } from '../../ui/notice'
import type { Student } from '../../data/types'
import { initialRosterSlice, type WorkspaceContext } from '../workspaceState'
import { initialStudentForm, studentFormFromStudent, studentInputFromForm } from './studentForm'

export function createRosterTab(context: WorkspaceContext) {
  const { classId, studentStore, seatingStore } = context
  const state = reactive(initialRosterSlice())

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

  function closeStudentDialog(): void {
    state.studentDialogOpen = false
  }

  async function saveStudent(): Promise<void> {
    const input = studentInputFromForm(state.studentForm)
    const editing = state.editingStudent
    const saved = editing
      ? await studentStore.update(classId, editing.id, input)
      : await studentStore.create(classId, input)
    // A refusal stays in the roster's banner and the form stays as typed.
    if (!saved) return
    toastSuccess(editing ? '学生已更新' : '学生已添加')
    state.studentDialogOpen = false
  }

  function toggleSelected(id: number): void {
    if (state.selectedIds.has(id)) state.selectedIds.delete(id)
    else state.selectedIds.add(id)
  }

  function askDeleteSelected(): void {
    state.deleteDialogOpen = true
  }

  function closeDeleteDialog(): void {
    state.deleteDialogOpen = false
  }

  async function deleteSelected(): Promise<void> {
    if (state.deleting) return
    state.deleting = true
    try {
      let count = 0
      // A Set keeps insertion order: the students go in the order they were ticked.
      for (const id of [...state.selectedIds]) {
        if (await studentStore.remove(classId, id)) count += 1
      }
      // The cascades took the removed students' pairs with them.
      await seatingStore.loadExclusions(classId)
      toastSuccess(`已删除 ${count} 名学生`)
      state.selectedIds.clear()
      state.deleteDialogOpen = false
    } finally {
      state.deleting = false
    }
  }

  function openImport(): void {
    state.importDialogOpen = true
  }

  function closeImport(): void {
    state.importDialogOpen = false
  }

  function onImported(count: number): void {
    state.importDialogOpen = false
    toastSuccess(`成功导入 ${count} 名学生`)
  }

  return {
    state,
    openAddStudent,
    openEditStudent,
    closeStudentDialog,
    saveStudent,
    toggleSelected,
    askDeleteSelected,
    closeDeleteDialog,
    deleteSelected,
    openImport,
    closeImport,
    onImported,
  }
}

export type RosterTab = ReturnType<typeof createRosterTab>
