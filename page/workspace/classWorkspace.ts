// The class page's own state and the tabs' actions, made afresh on every entry
// and shared by the three tabs through provide/inject. What outlasts the page
// (classes, roster, rules, exclusion pairs, the grid chart) stays in the stores.
import { computed, inject, provide, reactive, ref, type InjectionKey } from 'vue'
import type { GroupArea, StudentGroup } from '../engine'
import { getRecord } from '../data/recordRepository'
import { getRuleConfig } from '../data/ruleConfigRepository'
import { logger } from '../data/logger'
import { useClassStore } from '../data/stores/class'
import { useSeatingStore } from '../data/stores/seating'
import { useStudentStore } from '../data/stores/student'
import type { LayoutMode, Student } from '../data/types'
import { createGroupingActions } from './grouping/groupingActions'
import { readRecord, type GroupingInputs, type GroupLayoutInputs } from './recordCodec'
import { createRosterActions } from './roster/rosterActions'
import { initialStudentForm } from './roster/studentForm'
import { createSeatingActions } from './seating/seatingActions'
import { indexStudents } from './studentIndex'

export type WorkspaceTab = 'roster' | 'seating' | 'grouping'

export const workspaceTabs: { key: WorkspaceTab; label: string }[] = [
  { key: 'roster', label: '名单' },
  { key: 'seating', label: '排座表' },
  { key: 'grouping', label: '分组' },
]

/** A record id from the query, or null when it is missing, zero or not a number. */
export function recordIdFromQuery(value: unknown): number | null {
  const text = Array.isArray(value) ? value[0] : value
  if (typeof text !== 'string' || text.trim() === '') return null
  const id = Number(text)
  return Number.isFinite(id) && id !== 0 ? id : null
}

export function createClassWorkspace(classId: number, recordIdText: unknown) {
  const classStore = useClassStore()
  const studentStore = useStudentStore()
  const seatingStore = useSeatingStore()

  const state = reactive({
    classId,
    activeTab: 'roster' as WorkspaceTab,
    // roster tab
    studentDialogOpen: false,
    editingStudent: null as Student | null,
    studentForm: initialStudentForm(),
    importDialogOpen: false,
    selectedIds: new Set<number>(),
    deleteDialogOpen: false,
    deleting: false,
    // seating tab
    rulePanelOpen: false,
    unsavedDialogOpen: false,
    showName: true,
    nameDialogOpen: false,
    recordName: '',
    loadedRecordId: null as number | null,
    loadedRecordLayout: null as LayoutMode | null,
    saveModeDialogOpen: false,
    seatingLayout: 'grid' as LayoutMode,
    groupLayoutOptions: { groupSize: 6, layoutCols: 3, strategy: 'random', remainder: 'new_group' } as GroupLayoutInputs,
    groupAreas: null as GroupArea[] | null,
    // The inputs the shown areas were made with, which a save stores; the
    // inputs themselves may have been changed or cleared since.
    groupAreasMadeWith: null as GroupLayoutInputs | null,
    groupLayoutDirty: false,
    // grouping tab
    groupingOptions: { groupSize: 6, strategy: 'random', remainder: 'new_group' } as GroupingInputs,
    groups: null as StudentGroup[] | null,
    groupingDirty: false,
    pendingTab: null as WorkspaceTab | null,
  })

  const currentClass = computed(() => classStore.classes.find((schoolClass) => schoolClass.id === classId))
  const studentById = computed(() => indexStudents(studentStore.students))

  /** The unsaved mark of the chart of the seating tab's current layout. */
  const seatingUnsaved = computed(() =>
    state.seatingLayout === 'grid' ? seatingStore.dirty : state.groupLayoutDirty,
  )

  function switchTab(key: WorkspaceTab): void {
    // Only leaving the seating tab with an unsaved chart asks first.
    if (state.activeTab === 'seating' && key !== 'seating' && seatingUnsaved.value) {
      state.pendingTab = key
      state.unsavedDialogOpen = true
      return
    }
    state.activeTab = key
  }

  function openRecord(recordId: number, seats: string, rulesSnapshot: string): void {
    const reading = readRecord(seats, rulesSnapshot)
    if (!reading.ok) {
      logger.error(reading.log, new Error(reading.log), { recordId })
      return
    }
    const { chart } = reading
    if (chart.kind === 'grouping') {
      state.groups = chart.groups
      state.groupingDirty = false
      state.activeTab = 'grouping'
    } else if (chart.kind === 'area') {
      state.groupAreas = chart.areas
      state.groupAreasMadeWith = reading.madeWith ?? null
      state.groupLayoutDirty = false
      state.seatingLayout = 'group'
      state.loadedRecordId = recordId
      state.loadedRecordLayout = 'group'
      state.activeTab = 'seating'
    } else {
      seatingStore.assignments = chart.assignments
      seatingStore.dirty = false
      state.seatingLayout = 'grid'
      state.loadedRecordId = recordId
      state.loadedRecordLayout = 'grid'
      state.activeTab = 'seating'
    }
    if (reading.log) logger.error(reading.log, new Error(reading.log), { recordId })
    if (reading.showName !== null) state.showName = reading.showName
  }

  const loading = ref(false)

  async function loadWorkspace(): Promise<void> {
    loading.value = true
    try {
      seatingStore.reset()
      if (classStore.classes.length === 0) await classStore.refresh()
      await studentStore.refresh(classId)
      const rules = await getRuleConfig(classId)
      if (rules.ok) seatingStore.rules = rules.value
      await seatingStore.loadExclusions(classId)
      const recordId = recordIdFromQuery(recordIdText)
      if (recordId === null) return
      const record = await getRecord(recordId)
      if (!record.ok) return
      openRecord(recordId, record.value.seats, record.value.rulesSnapshot)
    } finally {
      loading.value = false
    }
  }

  return {
    state,
    loading,
    currentClass,
    studentById,
    seatingUnsaved,
    classStore,
    studentStore,
    seatingStore,
    switchTab,
    loadWorkspace,
  }
}

export type ClassWorkspace = ReturnType<typeof createClassWorkspace>

/** What each tab does with the workspace, made once with it. */
export function createWorkspaceActions(workspace: ClassWorkspace) {
  return {
    roster: createRosterActions(workspace),
    seating: createSeatingActions(workspace),
    grouping: createGroupingActions(workspace),
  }
}

export type WorkspaceActions = ReturnType<typeof createWorkspaceActions>

const workspaceKey: InjectionKey<ClassWorkspace> = Symbol('class workspace')
const actionsKey: InjectionKey<WorkspaceActions> = Symbol('class workspace actions')

/** Hands the workspace and its actions, made here once, to the components beneath. */
export function provideClassWorkspace(workspace: ClassWorkspace): WorkspaceActions {
  const actions = createWorkspaceActions(workspace)
  provide(workspaceKey, workspace)
  provide(actionsKey, actions)
  return actions
}

/** The workspace of the class page around the calling component. */
export function useClassWorkspace(): ClassWorkspace {
  const workspace = inject(workspaceKey)
  if (!workspace) throw new Error('useClassWorkspace outside the class page')
  return workspace
}

/** The actions of the class page around the calling component. */
export function useWorkspaceActions(): WorkspaceActions {
  const actions = inject(actionsKey)
  if (!actions) throw new Error('useWorkspaceActions outside the class page')
  return actions
}
