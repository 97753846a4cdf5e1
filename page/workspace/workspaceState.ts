// The class page's state, made afresh on every entry, and what each tab's
// actions are handed. The state is cut into slices: the page's own (which tab
// is shown) belongs to the provider, each tab's slice to its actions file,
// and only the functions of its owner change a slice. A template reads a
// slice and calls an action; the inputs it binds with v-model are the
// teacher's typing, not flags.
import type { ComputedRef } from 'vue'
import type { GroupArea, StudentGroup } from '../engine'
import type { useClassStore } from '../data/stores/class'
import type { useSeatingStore } from '../data/stores/seating'
import type { useStudentStore } from '../data/stores/student'
import type { LayoutMode, SchoolClass, Student } from '../data/types'
import type { GroupingInputs, GroupLayoutInputs } from './recordCodec'
import { initialStudentForm, type StudentForm } from './roster/studentForm'

export type WorkspaceTab = 'roster' | 'seating' | 'grouping'

/** The provider's own slice (`classWorkspace.ts`). */
export interface PageSlice {
  /** The class shown, fixed for the life of the page. */
  readonly classId: number
  activeTab: WorkspaceTab
}

/** The roster tab's slice (`roster/rosterActions.ts`). */
export interface RosterSlice {
  studentDialogOpen: boolean
  /** The student being edited; null when adding. */
  editingStudent: Student | null
  studentForm: StudentForm
  importDialogOpen: boolean
  /** The ticked students, in the order they were ticked. */
  selectedIds: Set<number>
  deleteDialogOpen: boolean
  /** The deletion of the ticked students is under way. */
  deleting: boolean
}

/** The seating tab's slice (`seating/seatingActions.ts`). */
export interface SeatingSlice {
  rulePanelOpen: boolean
  unsavedDialogOpen: boolean
  /** The tab asked for while the unsaved-changes dialog is open. */
  pendingTab: WorkspaceTab | null
  /** Names, or gender dots when false; written into every record, the grouping tab's too. */
  showName: boolean
  nameDialogOpen: boolean
  recordName: string
  /** The chart record the seating tab may overwrite, and its layout. */
  loadedRecordId: number | null
  loadedRecordLayout: LayoutMode | null
  saveModeDialogOpen: boolean
  /** Starts as "grid" whatever the class's own layout. */
  seatingLayout: LayoutMode
  groupLayoutOptions: GroupLayoutInputs
  /** The group layout's areas; null before the first generation. */
  groupAreas: GroupArea[] | null
  /**
   * The inputs the shown areas were made with, which a save stores; the
   * inputs themselves may have been changed or cleared since.
   */
  groupAreasMadeWith: GroupLayoutInputs | null
  /** The areas changed since they were generated, opened or saved. */
  groupLayoutDirty: boolean
}

/** The grouping tab's slice (`grouping/groupingActions.ts`). */
export interface GroupingSlice {
  groupingOptions: GroupingInputs
  /** The groups; null before the first generation. */
  groups: StudentGroup[] | null
  /** The groups changed since they were generated, opened or saved. */
  groupingDirty: boolean
}

export function initialRosterSlice(): RosterSlice {
  return {
    studentDialogOpen: false,
    editingStudent: null,
    studentForm: initialStudentForm(),
    importDialogOpen: false,
    selectedIds: new Set<number>(),
    deleteDialogOpen: false,
    deleting: false,
  }
}

export function initialSeatingSlice(): SeatingSlice {
  return {
    rulePanelOpen: false,
    unsavedDialogOpen: false,
    pendingTab: null,
    showName: true,
    nameDialogOpen: false,
    recordName: '',
    loadedRecordId: null,
    loadedRecordLayout: null,
    saveModeDialogOpen: false,
    seatingLayout: 'grid',
    groupLayoutOptions: { groupSize: 6, layoutCols: 3, strategy: 'random', remainder: 'new_group' },
    groupAreas: null,
    groupAreasMadeWith: null,
    groupLayoutDirty: false,
  }
}

export function initialGroupingSlice(): GroupingSlice {
  return {
    groupingOptions: { groupSize: 6, strategy: 'random', remainder: 'new_group' },
    groups: null,
    groupingDirty: false,
  }
}

/** What the page hands each tab's actions: the class, the stores, and the one way to change tab. */
export interface WorkspaceContext {
  readonly classId: number
  readonly currentClass: ComputedRef<SchoolClass | undefined>
  readonly studentById: ComputedRef<ReadonlyMap<number, Student>>
  readonly classStore: ReturnType<typeof useClassStore>
  readonly studentStore: ReturnType<typeof useStudentStore>
  readonly seatingStore: ReturnType<typeof useSeatingStore>
  /** Shows a tab without asking: for the unsaved-changes dialog's answer. */
  showTab(key: WorkspaceTab): void
}
