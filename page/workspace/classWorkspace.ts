// The class page's workspace, made afresh on every entry and shared by the
// three tabs through provide/inject: the page's own slice (the tab shown), the
// three tabs, each owning its slice of the state (`workspaceState.ts`
// describes them all), and the loading on entry. What the screens share
// (classes, roster, rules, exclusion pairs, the grid chart, which the entry
// clears) stays in the stores.
import { computed, inject, provide, reactive, ref, type InjectionKey } from 'vue'
import { getRecord } from '../data/recordRepository'
import { logger } from '../data/logger'
import { useClassStore } from '../data/stores/class'
import { useSeatingStore } from '../data/stores/seating'
import { useStudentStore } from '../data/stores/student'
import { createGroupingTab } from './grouping/groupingActions'
import { readRecord } from './recordCodec'
import { createRosterTab } from './roster/rosterActions'
import { createSeatingTab } from './seating/seatingActions'
import { indexStudents } from './studentIndex'
import type { PageSlice, WorkspaceContext, WorkspaceTab } from './workspaceState'

export type { WorkspaceTab } from './workspaceState'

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

  const state = reactive<PageSlice>({ classId, activeTab: 'roster' })

  const shared = {
    classId,
    currentClass: computed(() => classStore.classes.find((schoolClass) => schoolClass.id === classId)),
    studentById: computed(() => indexStudents(studentStore.students)),
    classStore,
    studentStore,
    seatingStore,
  }
  // The tabs change tab through switchTab and its guard; showTab is the guard's own answer.
  const context: WorkspaceContext = {
    ...shared,
    showTab: (key) => {
      state.activeTab = key
    },
  }
  const roster = createRosterTab(context)
  const seating = createSeatingTab(context)
  const grouping = createGroupingTab(context, () => seating.state.showName)

  function switchTab(key: WorkspaceTab): void {
    // Only leaving the seating tab with an unsaved chart asks first.
    if (state.activeTab === 'seating' && key !== 'seating' && seating.holdLeaving(key)) return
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
      grouping.showGroups(chart.groups)
      state.activeTab = 'grouping'
    } else if (chart.kind === 'area') {
      seating.showAreaChart(recordId, chart.areas, reading.madeWith ?? null)
      state.activeTab = 'seating'
    } else {
      seating.showGridChart(recordId, chart.assignments)
      state.activeTab = 'seating'
    }
    if (reading.log) logger.error(reading.log, new Error(reading.log), { recordId })
    if (reading.showName !== null) seating.setShowName(reading.showName)
  }

  const loading = ref(false)

  async function loadWorkspace(): Promise<void> {
    loading.value = true
    try {
      seatingStore.reset()
      if (classStore.classes.length === 0) await classStore.refresh()
      await studentStore.refresh(classId)
      await seatingStore.loadRules(classId)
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
    ...shared,
    state,
    loading,
    roster,
    seating,
    grouping,
    switchTab,
    loadWorkspace,
  }
}

export type ClassWorkspace = ReturnType<typeof createClassWorkspace>

const workspaceKey: InjectionKey<ClassWorkspace> = Symbol('class workspace')

/** Hands the workspace, made once per entry, to the components beneath. */
export function provideClassWorkspace(workspace: ClassWorkspace): void {
  provide(workspaceKey, workspace)
}

/** The workspace of the class page around the calling component. */
export function useClassWorkspace(): ClassWorkspace {
  const workspace = inject(workspaceKey)
  if (!workspace) throw new Error('useClassWorkspace outside the class page')
  return workspace
}
