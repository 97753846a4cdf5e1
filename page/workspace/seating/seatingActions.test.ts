import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { dbError, errResult, notFoundError, okResult } from '../../data/result'
import type { SeatingRecord } from '../../data/types'
import { createFakeRulesAndPairs, type FakeRulesAndPairs } from '../../data/testing/fakeRulesAndPairs'
import { pupil, schoolClass, twoAreas } from './testing/fixtures'

vi.mock('../../data/recordRepository', () => ({ createRecord: vi.fn(), updateRecord: vi.fn(), getRecord: vi.fn() }))
let stored: FakeRulesAndPairs
vi.mock('../../data/exclusionRepository', () => ({
  listExclusions: (...args: Parameters<FakeRulesAndPairs['listExclusions']>) => stored.listExclusions(...args),
  createExclusion: (...args: Parameters<FakeRulesAndPairs['createExclusion']>) => stored.createExclusion(...args),
  deleteExclusion: (...args: Parameters<FakeRulesAndPairs['deleteExclusion']>) => stored.deleteExclusion(...args),
}))
vi.mock('../../data/ruleConfigRepository', async (original) => ({
  ...(await original<typeof import('../../data/ruleConfigRepository')>()),
  getRuleConfig: (...args: Parameters<FakeRulesAndPairs['getRuleConfig']>) => stored.getRuleConfig(...args),
  saveRuleConfig: (...args: Parameters<FakeRulesAndPairs['saveRuleConfig']>) => stored.saveRuleConfig(...args),
}))
vi.mock('../../data/studentRepository', () => ({ listStudents: vi.fn(async () => okResult([])) }))
vi.mock('../../platform/dialog', () => ({ showSaveDialog: vi.fn() }))
vi.mock('../../platform/fs', () => ({ writeFile: vi.fn() }))
vi.mock('../../ui/openExportedFile', () => ({ openExportedFile: vi.fn() }))
const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastInfo: vi.fn(), toastError: vi.fn() }))
vi.mock('../../ui/notice', () => toasts)

const records = await import('../../data/recordRepository')
const ruleConfigs = await import('../../data/ruleConfigRepository')
const { showSaveDialog } = await import('../../platform/dialog')
const { writeFile } = await import('../../platform/fs')
const { openExportedFile } = await import('../../ui/openExportedFile')
const { createClassWorkspace } = await import('../classWorkspace')

const record = (id: number, name: string): SeatingRecord => ({
  id,
  classId: 1,
  name,
  seats: '[]',
  rulesSnapshot: '{}',
  createdAt: '2024-05-01T02:05:09.123Z',
})

function setUp(options: { students?: number; rows?: number; cols?: number; recordId?: string } = {}) {
  const workspace = createClassWorkspace(1, options.recordId)
  workspace.classStore.classes = [schoolClass({ rowCount: options.rows ?? 3, colCount: options.cols ?? 4 })]
  workspace.studentStore.students = Array.from({ length: options.students ?? 4 }, (_, index) => pupil(index + 1))
  workspace.seatingStore.rules = ruleConfigs.defaultRulesFor(1)
  return { workspace, actions: workspace.seating, state: workspace.seating.state, page: workspace.state, seating: workspace.seatingStore }
}

/** The three columns of the state table: grid chart and mark, areas and mark, held record. */
function snapshot({ state, seating: seatingStore }: ReturnType<typeof setUp>) {
  return {
    grid: seatingStore.assignments.length,
    dirty: seatingStore.dirty,
    areas: state.groupAreas === null ? null : state.groupAreas.length,
    groupDirty: state.groupLayoutDirty,
    held: state.loadedRecordId === null ? null : [state.loadedRecordId, state.loadedRecordLayout],
  }
}

beforeEach(() => {
  setActivePinia(createPinia())
  vi.clearAllMocks()
  stored = createFakeRulesAndPairs()
})

describe('generating', () => {
  it('"智能排座" makes a new grid chart and leaves the areas and the held record alone', () => {
    const setup = setUp()
    setup.state.groupAreas = twoAreas()
    setup.state.loadedRecordId = 5
    setup.state.loadedRecordLayout = 'group'
    setup.actions.generateSeating()
    expect(snapshot(setup)).toEqual({ grid: 4, dirty: true, areas: 2, groupDirty: false, held: [5, 'group'] })
    expect(toasts.toastSuccess).toHaveBeenCalledWith('已生成座位表')
  })

  it('an empty roster still gives an unsaved, empty grid chart', () => {
    const setup = setUp({ students: 0 })
    setup.actions.generateSeating()
    expect(snapshot(setup)).toMatchObject({ grid: 0, dirty: true })
    expect(setup.actions.save.buildSeatingPayload()).toBeNull()
  })

  it('"生成小组座位" lays out new areas, marks them and leaves the grid chart alone', () => {
    const setup = setUp({ students: 7, rows: 8, cols: 7 })
    setup.state.seatingLayout = 'group'
    setup.state.groupLayoutOptions.groupSize = 3
    setup.state.groupLayoutOptions.layoutCols = 2
    setup.actions.generateSeating()
    expect(snapshot(setup)).toEqual({ grid: 0, dirty: false, areas: 3, groupDirty: true, held: null })
    expect(toasts.toastSuccess).toHaveBeenCalledWith('已生成小组式座位表')
  })

  it.each([
    { groupSize: '' as unknown as number, layoutCols: 3, notice: '每组人数须为 2 到 20 的整数' },
    { groupSize: 1, layoutCols: 3, notice: '每组人数须为 2 到 20 的整数' },
    { groupSize: 21, layoutCols: 3, notice: '每组人数须为 2 到 20 的整数' },
    { groupSize: 2.5, layoutCols: 3, notice: '每组人数须为 2 到 20 的整数' },
    { groupSize: 6, layoutCols: 0, notice: '每排小组数须为 1 到 6 的整数' },
    { groupSize: 6, layoutCols: 7, notice: '每排小组数须为 1 到 6 的整数' },
    { groupSize: 6, layoutCols: '' as unknown as number, notice: '每排小组数须为 1 到 6 的整数' },
    // 40 students in groups of 6, three areas a row, on 8 × 7: the rows run out.
    { groupSize: 6, layoutCols: 3, notice: '座位区域不足：需要 18 行，当前仅 8 行' },
    // Four areas side by side need 7 columns, the class has 6.
    { groupSize: 6, layoutCols: 4, cols: 6, notice: '座位区域不足：需要 7 列，当前仅 6 列' },
  ])('group inputs $groupSize and $layoutCols give "$notice" and change nothing', ({ notice, cols, ...inputs }) => {
    const setup = setUp({ students: 40, rows: 8, cols: cols ?? 7 })
    setup.state.seatingLayout = 'group'
    setup.state.groupAreas = twoAreas()
    Object.assign(setup.state.groupLayoutOptions, inputs)
    setup.actions.generateSeating()
    expect(toasts.toastInfo).toHaveBeenCalledWith(notice)
    expect(snapshot(setup)).toMatchObject({ areas: 2, groupDirty: false })
  })

  it('an empty roster in the group layout asks for students first', () => {
    const setup = setUp({ students: 0 })
    setup.state.seatingLayout = 'group'
    setup.actions.generateSeating()
    expect(toasts.toastInfo).toHaveBeenCalledWith('名单为空，请先添加学生')
    expect(setup.state.groupAreas).toBeNull()
  })
})

describe('swapping', () => {
  it('two empty grid seats are refused with the swap\'s message; a move marks the chart', () => {
    const setup = setUp({ students: 1 })
    setup.seating.assignments = [{ seat: { row: 1, col: 1 }, studentId: 1 }]
    setup.actions.swapGridSeats({ row: 2, col: 2 }, { row: 3, col: 3 })
    expect(toasts.toastInfo).toHaveBeenCalledWith('无法交换两个空位')
    expect(setup.seating.dirty).toBe(false)
    setup.actions.swapGridSeats({ row: 1, col: 1 }, { row: 3, col: 3 })
    expect(setup.seating.assignments).toEqual([{ seat: { row: 3, col: 3 }, studentId: 1 }])
    expect(snapshot(setup)).toMatchObject({ dirty: true, areas: null })
    expect(toasts.toastSuccess).toHaveBeenCalledWith('已交换座位')
  })

  it('area seats exchange across groups, two empty ones too; a cell in no area does nothing', () => {
    const setup = setUp()
    setup.state.groupAreas = twoAreas()
    setup.actions.swapGroupSeats({ row: 0, col: 0 }, { row: 0, col: 2 })
    expect(setup.state.groupAreas.map((area) => area.seats.map((seat) => seat.studentId))).toEqual([
      [2, null],
      [1, null],
    ])
    expect(setup.state.groupAreas.map((area) => [area.group, area.bounds])).toEqual(
      twoAreas().map((area) => [area.group, area.bounds]),
    )
    expect(snapshot(setup)).toMatchObject({ grid: 0, dirty: false, groupDirty: true })

    setup.state.groupLayoutDirty = false
    setup.actions.swapGroupSeats({ row: 1, col: 0 }, { row: 1, col: 2 })
    expect(setup.state.groupLayoutDirty).toBe(true)

    setup.state.groupLayoutDirty = false
    vi.clearAllMocks()
    setup.actions.swapGroupSeats({ row: 0, col: 0 }, { row: 0, col: 1 })
    expect(setup.state.groupLayoutDirty).toBe(false)
    expect(toasts.toastSuccess).not.toHaveBeenCalled()
  })
})

describe('the guard on leaving the tab', () => {
  it.each([
    { layout: 'grid' as const, gridDirty: true, groupDirty: false, asks: true },
    { layout: 'grid' as const, gridDirty: false, groupDirty: true, asks: false },
    { layout: 'group' as const, gridDirty: true, groupDirty: false, asks: false },
    { layout: 'group' as const, gridDirty: false, groupDirty: true, asks: true },
  ])('in the $layout layout (grid unsaved $gridDirty, areas unsaved $groupDirty) asks: $asks', (row) => {
    const { workspace, state, page, seating } = setUp()
    page.activeTab = 'seating'
    state.seatingLayout = row.layout
    seating.dirty = row.gridDirty
    state.groupLayoutDirty = row.groupDirty
    workspace.switchTab('grouping')
    expect(state.unsavedDialogOpen).toBe(row.asks)
    expect(page.activeTab).toBe(row.asks ? 'seating' : 'grouping')
    expect(state.pendingTab).toBe(row.asks ? 'grouping' : null)
  })

  it('"不保存" drops both charts and the held record, then shows the tab asked for', () => {
    const setup = setUp()
    const { workspace, actions, state, page } = setup
    page.activeTab = 'seating'
    actions.generateSeating()
    state.groupAreas = twoAreas()
    state.groupLayoutDirty = true
    state.loadedRecordId = 3
    state.loadedRecordLayout = 'grid'
    workspace.switchTab('roster')
    actions.discardAndSwitch()
    expect(snapshot(setup)).toEqual({ grid: 0, dirty: false, areas: null, groupDirty: false, held: null })
    expect(setup.seating.report).toBeNull()
    expect({ ...state, activeTab: page.activeTab }).toMatchObject({ unsavedDialogOpen: false, activeTab: 'roster', pendingTab: null })
  })

  it('"继续编辑" closes the dialog and stays with the chart', () => {
    const { workspace, actions, state, page, seating } = setUp()
    page.activeTab = 'seating'
    actions.generateSeating()
    workspace.switchTab('roster')
    actions.keepEditing()
    expect({ ...state, activeTab: page.activeTab }).toMatchObject({ unsavedDialogOpen: false, activeTab: 'seating' })
    expect(seating.dirty).toBe(true)
  })
})

describe('saving', () => {
  it('a new grid record becomes the held one and clears only the grid mark', async () => {
    const setup = setUp()
    vi.mocked(records.createRecord).mockResolvedValue(okResult(record(8, '期中后调整')))
    setup.actions.generateSeating()
    setup.state.groupAreas = twoAreas()
    setup.state.groupLayoutDirty = true
    setup.actions.save.requestSaveRecord()
    expect(setup.state.nameDialogOpen).toBe(true)
    setup.state.recordName = '  期中后调整 '
    await setup.actions.save.saveRecordAs()
    const [classId, input] = vi.mocked(records.createRecord).mock.calls[0]
    expect(classId).toBe(1)
    expect(input.name).toBe('期中后调整')
    expect(snapshot(setup)).toEqual({ grid: 4, dirty: false, areas: 2, groupDirty: true, held: [8, 'grid'] })
    expect(toasts.toastSuccess).toHaveBeenLastCalledWith('已保存记录「期中后调整」')
  })

  it('a blank name is sent as none, so the repository names the record', async () => {
    const setup = setUp()
    vi.mocked(records.createRecord).mockResolvedValue(okResult(record(9, '2024-05-01 10:05 排座')))
    setup.state.seatingLayout = 'group'
    setup.state.groupAreas = twoAreas()
    setup.state.groupLayoutDirty = true
    setup.actions.save.requestSaveRecord()
    setup.state.recordName = '   '
    await setup.actions.save.saveRecordAs()
    expect(vi.mocked(records.createRecord).mock.calls[0][1].name).toBeNull()
    expect(snapshot(setup)).toMatchObject({ groupDirty: false, held: [9, 'group'] })
    expect(toasts.toastSuccess).toHaveBeenLastCalledWith('已保存记录「2024-05-01 10:05 排座」')
  })

  it('a failed save says why and keeps the chart, its mark and the held record', async () => {
    const setup = setUp()
    vi.mocked(records.createRecord).mockResolvedValue(errResult(dbError('保存排座记录失败')))
    setup.actions.generateSeating()
    setup.state.loadedRecordId = 3
    setup.state.loadedRecordLayout = 'group'
    setup.actions.save.requestSaveRecord()
    await setup.actions.save.saveRecordAs()
    expect(toasts.toastError).toHaveBeenCalledWith({ message: '保存排座记录失败' })
    expect(snapshot(setup)).toMatchObject({ grid: 4, dirty: true, held: [3, 'group'] })
  })

  it('two quick presses of "保存" save once', async () => {
    const setup = setUp()
    let answer!: (value: Awaited<ReturnType<typeof records.createRecord>>) => void
    vi.mocked(records.createRecord).mockReturnValue(new Promise((resolve) => (answer = resolve)))
    setup.actions.generateSeating()
    setup.actions.save.requestSaveRecord()
    const first = setup.actions.save.saveRecordAs()
    const second = setup.actions.save.saveRecordAs()
    answer(okResult(record(8, '一次')))
    await Promise.all([first, second])
    expect(records.createRecord).toHaveBeenCalledTimes(1)
  })

  it.each([
    { held: null, layout: null, seatingLayout: 'grid' as const, unsaved: true, dialog: 'record-name' },
    { held: 3, layout: 'grid' as const, seatingLayout: 'grid' as const, unsaved: true, dialog: 'save-mode' },
    { held: 3, layout: 'grid' as const, seatingLayout: 'grid' as const, unsaved: false, dialog: 'record-name' },
    { held: 3, layout: 'grid' as const, seatingLayout: 'group' as const, unsaved: true, dialog: 'record-name' },
    { held: 3, layout: 'group' as const, seatingLayout: 'group' as const, unsaved: true, dialog: 'save-mode' },
  ])('held $held ($layout), shown $seatingLayout, unsaved $unsaved: "保存记录" opens $dialog', (row) => {
    const setup = setUp()
    setup.state.loadedRecordId = row.held
    setup.state.loadedRecordLayout = row.layout
    setup.state.seatingLayout = row.seatingLayout
    setup.seating.assignments = [{ seat: { row: 1, col: 1 }, studentId: 1 }]
    setup.state.groupAreas = twoAreas()
    setup.seating.dirty = row.unsaved
    setup.state.groupLayoutDirty = row.unsaved
    setup.state.recordName = 'old'
    setup.actions.save.requestSaveRecord()
    expect(setup.state.saveModeDialogOpen).toBe(row.dialog === 'save-mode')
    expect(setup.state.nameDialogOpen).toBe(row.dialog === 'record-name')
    if (row.dialog === 'record-name') expect(setup.state.recordName).toBe('')
  })

  it('"另存为新记录" goes on to an empty record-name dialog', () => {
    const { actions, state } = setUp()
    state.saveModeDialogOpen = true
    state.recordName = 'old'
    actions.save.chooseSaveAsNew()
    expect(state).toMatchObject({ saveModeDialogOpen: false, nameDialogOpen: true, recordName: '' })
  })

  it('"覆盖原记录" writes over the held record and clears the mark of the layout shown', async () => {
    const setup = setUp()
    vi.mocked(records.updateRecord).mockResolvedValue(okResult(record(3, '开学排座')))
    setup.seating.assignments = [{ seat: { row: 1, col: 1 }, studentId: 1 }]
    setup.seating.dirty = true
    setup.state.groupAreas = twoAreas()
    setup.state.groupLayoutDirty = true
    setup.state.loadedRecordId = 3
    setup.state.loadedRecordLayout = 'grid'
    setup.actions.save.requestSaveRecord()
    await setup.actions.save.overwriteRecord()
    expect(vi.mocked(records.updateRecord).mock.calls[0]).toEqual([3, setup.actions.save.buildSeatingPayload()])
    expect(snapshot(setup)).toEqual({ grid: 1, dirty: false, areas: 2, groupDirty: true, held: [3, 'grid'] })
    expect(toasts.toastSuccess).toHaveBeenCalledWith('已覆盖记录「开学排座」')
  })

  it('an overwrite of a record deleted meanwhile turns into saving as new', async () => {
    const setup = setUp()
    vi.mocked(records.updateRecord).mockResolvedValue(errResult(notFoundError('排座记录不存在')))
    setup.actions.generateSeating()
    setup.state.loadedRecordId = 3
    setup.state.loadedRecordLayout = 'grid'
    setup.state.recordName = 'old'
    setup.actions.save.requestSaveRecord()
    await setup.actions.save.overwriteRecord()
    expect(toasts.toastInfo).toHaveBeenCalledWith('原记录已不存在，转为另存新记录')
    expect(setup.state).toMatchObject({ saveModeDialogOpen: false, nameDialogOpen: true, recordName: '' })

    vi.mocked(records.createRecord).mockResolvedValue(okResult(record(11, '新的')))
    await setup.actions.save.saveRecordAs()
    expect(snapshot(setup)).toMatchObject({ dirty: false, held: [11, 'grid'] })
  })

  // While a save runs the teacher may switch the layout or change the chart; only the chart as sent is marked saved.
  const meanwhile = {
    'a layout switch': (setup: ReturnType<typeof setUp>) => setup.actions.chooseLayout(setup.state.seatingLayout === 'grid' ? 'group' : 'grid'),
    'a swap': (setup: ReturnType<typeof setUp>) =>
      setup.state.seatingLayout === 'grid'
        ? setup.actions.swapGridSeats({ row: 1, col: 1 }, { row: 1, col: 2 })
        : setup.actions.swapGroupSeats({ row: 0, col: 0 }, { row: 0, col: 2 }),
  }
  it.each(
    (['overwrite', 'save as new'] as const).flatMap((flow) =>
      (['grid', 'group'] as const).flatMap((pressed) =>
        (['a layout switch', 'a swap'] as const).map((event) => ({ flow, pressed, event })),
      ),
    ),
  )('$flow pressed in the $pressed layout, then $event: only the chart sent is marked saved', async (row) => {
    const setup = setUp()
    let answer!: (value: Awaited<ReturnType<typeof records.updateRecord>>) => void
    const pending = new Promise<Awaited<ReturnType<typeof records.updateRecord>>>((resolve) => (answer = resolve))
    vi.mocked(records.updateRecord).mockReturnValue(pending)
    vi.mocked(records.createRecord).mockReturnValue(pending)
    setup.actions.generateSeating()
    setup.state.groupAreas = twoAreas()
    setup.state.groupLayoutDirty = true
    setup.state.seatingLayout = row.pressed
    setup.state.loadedRecordId = 3
    setup.state.loadedRecordLayout = row.flow === 'overwrite' ? row.pressed : null
    setup.actions.save.requestSaveRecord()
    const saved = row.flow === 'overwrite' ? setup.actions.save.overwriteRecord() : setup.actions.save.saveRecordAs()
    meanwhile[row.event](setup)
    answer(okResult(record(3, '开学排座')))
    await saved
    const sentUnchanged = row.event === 'a layout switch'
    expect(snapshot(setup)).toMatchObject({
      dirty: !(sentUnchanged && row.pressed === 'grid'),
      groupDirty: !(sentUnchanged && row.pressed === 'group'),
    })
    // The chart shown now is not the one saved, so leaving the tab still asks.
    setup.page.activeTab = 'seating'
    setup.workspace.switchTab('roster')
    expect(setup.state.unsavedDialogOpen).toBe(true)
    expect(setup.page.activeTab).toBe('seating')
  })

  it('any other overwrite failure is shown and keeps the mark and the held record', async () => {
    const setup = setUp()
    vi.mocked(records.updateRecord).mockResolvedValue(errResult(dbError('更新排座记录失败')))
    setup.actions.generateSeating()
    setup.state.loadedRecordId = 3
    setup.state.loadedRecordLayout = 'grid'
    setup.actions.save.requestSaveRecord()
    await setup.actions.save.overwriteRecord()
    expect(toasts.toastError).toHaveBeenCalledWith({ kind: 'db', message: '更新排座记录失败' })
    expect(snapshot(setup)).toMatchObject({ dirty: true, held: [3, 'grid'] })
  })
})

describe('the record texts', () => {
  it('are the grid chart record in the grid layout, the area chart record in the group layout', () => {
    const { actions, state, seating } = setUp()
    expect(actions.save.buildSeatingPayload()).toBeNull()
    seating.assignments = [
      { seat: { row: 1, col: 2 }, studentId: 7 },
      { seat: { row: 1, col: 1 }, studentId: 12 },
    ]
    seating.rules = { classId: 1, sortRule: 'score_desc', focusFrontEnabled: false, genderAlternate: true, isolatedIds: [12] }
    state.showName = false
    expect(actions.save.buildSeatingPayload()).toEqual({
      seats: '[{"row":1,"col":2,"student_id":7},{"row":1,"col":1,"student_id":12}]',
      rulesSnapshot:
        '{"classId":1,"sortRule":"score_desc","focusFrontEnabled":false,"genderAlternate":true,"isolatedIds":[12],"showName":false}',
    })
    state.seatingLayout = 'group'
    expect(actions.save.buildSeatingPayload()).toBeNull()
    state.groupAreas = twoAreas().slice(0, 1)
    state.groupLayoutOptions.layoutCols = 2
    expect(actions.save.buildSeatingPayload()).toEqual({
      seats:
        '{"layout":"group","areas":[{"group":1,"bounds":{"topRow":0,"leftCol":0,"width":1,"height":2},' +
        '"seats":[{"row":0,"col":0,"studentId":1},{"row":1,"col":0,"studentId":null}]}]}',
      rulesSnapshot:
        '{"layout_mode":"group","group":{"groupSize":6,"layoutCols":2,"strategy":"random","remainder":"new_group"},' +
        '"sortRule":"score_desc","focusFrontEnabled":false,"genderAlternate":true,"isolatedIds":[12],"showName":false}',
    })
  })
})

describe('the rules and pairs of the drawer', () => {
  it('a saved configuration is kept as sent and closes the drawer; a failure keeps it open', async () => {
    const { actions, state, seating } = setUp({ students: 2 })
    const config = { classId: 1, sortRule: 'random' as const, focusFrontEnabled: false, genderAlternate: false, isolatedIds: [99] }
    state.rulePanelOpen = true
    await actions.saveRules(config)
    expect(seating.rules).toEqual(config)
    expect(stored.saveRuleConfig).toHaveBeenCalledWith(1, config)
    expect(state.rulePanelOpen).toBe(false)
    expect(toasts.toastSuccess).toHaveBeenCalledWith('规则已保存')

    stored.failing.add('saveRuleConfig')
    state.rulePanelOpen = true
    await actions.saveRules({ ...config, sortRule: 'height_desc' })
    expect(seating.rules.sortRule).toBe('height_desc')
    expect(state.rulePanelOpen).toBe(true)
    expect(toasts.toastError).toHaveBeenCalledWith({ kind: 'db', message: '保存规则配置失败' })
  })

  it('adds a pair and removes it by its own row, named in either order, reloading the pairs each time', async () => {
    const { actions, seating } = setUp()
    await actions.addExclusionPair(1, 3)
    await actions.addExclusionPair(7, 2)
    expect(seating.exclusions).toEqual([{ aId: 1, bId: 3 }, { aId: 2, bId: 7 }])
    stored.listExclusions.mockClear()
    await actions.removeExclusionPair(7, 2)
    expect(stored.deleteExclusion).toHaveBeenCalledWith(2)
    expect(stored.listExclusions).toHaveBeenCalledTimes(1)
    expect(seating.exclusions).toEqual([{ aId: 1, bId: 3 }])
    expect(toasts.toastError).not.toHaveBeenCalled()
  })

  it.each([
    { failing: 'listExclusions' as const, message: '查询打散规则失败' },
    { failing: 'deleteExclusion' as const, message: '删除打散规则失败' },
  ])('a failing $failing on removing is shown and the pairs stay', async ({ failing, message }) => {
    const { actions, seating } = setUp()
    await actions.addExclusionPair(1, 3)
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    stored.failing.add(failing)
    await actions.removeExclusionPair(1, 3)
    expect(toasts.toastError).toHaveBeenCalledWith({ kind: 'db', message })
    expect(seating.exclusions).toEqual([{ aId: 1, bId: 3 }])
    logged.mockRestore()
  })

  it('a refused pair is shown and the pairs are not reloaded', async () => {
    const { actions } = setUp()
    await actions.addExclusionPair(2, 2)
    expect(toasts.toastError).toHaveBeenCalledWith({ kind: 'validation', message: '不能将同一学生设为打散对' })
    expect(stored.listExclusions).not.toHaveBeenCalled()
  })
})

describe('the group inputs an area chart record stores', () => {
  const storedGroup = () => JSON.parse(vi.mocked(records.createRecord).mock.calls[0][1].rulesSnapshot).group

  async function saveShownAreas(setup: ReturnType<typeof setUp>) {
    setup.actions.save.requestSaveRecord()
    await setup.actions.save.saveRecordAs()
  }

  it.each([
    ['"每组" cleared', { groupSize: '' as unknown as number }, { groupSize: 3, layoutCols: 2 }],
    ['"每排" cleared', { layoutCols: '' as unknown as number }, { groupSize: 3, layoutCols: 2 }],
    ['"每组" cleared and "每排" changed', { groupSize: '' as unknown as number, layoutCols: 1 }, { groupSize: 3, layoutCols: 1 }],
    ['both changed to other numbers', { groupSize: 5, layoutCols: 1 }, { groupSize: 5, layoutCols: 1 }],
  ])('are the typed ones, and the numbers the areas were made with where a field was cleared, after %s', async (_, typed, numbers) => {
    const setup = setUp({ students: 6, rows: 8, cols: 7 })
    setup.state.seatingLayout = 'group'
    Object.assign(setup.state.groupLayoutOptions, { groupSize: 3, layoutCols: 2, strategy: 'gender_balanced' })
    setup.actions.generateSeating()
    Object.assign(setup.state.groupLayoutOptions, typed, { strategy: 'random' })
    vi.mocked(records.createRecord).mockResolvedValue(okResult(record(9, '小组')))
    await saveShownAreas(setup)
    expect(storedGroup()).toEqual({ ...numbers, strategy: 'random', remainder: 'new_group' })
  })

  it('fill a cleared field from the opened record, or else ask for a number', async () => {
    const areas = JSON.stringify({ layout: 'group', areas: twoAreas() })
    const opened = (group: unknown) => {
      vi.mocked(records.getRecord).mockResolvedValue(
        okResult({ ...record(4, '旧'), seats: areas, rulesSnapshot: JSON.stringify({ layout_mode: 'group', group }) }),
      )
      const setup = setUp({ recordId: '4' })
      return { setup, loaded: setup.workspace.loadWorkspace() }
    }
    vi.mocked(records.createRecord).mockResolvedValue(okResult(record(9, '小组')))

    const known = opened({ groupSize: 4, layoutCols: 2, strategy: 'random', remainder: 'merge_front' })
    await known.loaded
    known.setup.state.groupLayoutOptions.groupSize = '' as unknown as number
    await saveShownAreas(known.setup)
    expect(storedGroup()).toEqual({ groupSize: 4, layoutCols: 3, strategy: 'random', remainder: 'new_group' })

    vi.mocked(records.createRecord).mockClear()
    const unknown = opened({ groupSize: '' })
    await unknown.loaded
    unknown.setup.state.groupLayoutOptions.layoutCols = '' as unknown as number
    unknown.setup.actions.save.requestSaveRecord()
    expect(toasts.toastInfo).toHaveBeenCalledWith('每排小组数须为 1 到 6 的整数')
    expect(unknown.setup.state.nameDialogOpen).toBe(false)
    unknown.setup.state.groupLayoutOptions.layoutCols = 2
    await saveShownAreas(unknown.setup)
    expect(storedGroup()).toEqual({ groupSize: 6, layoutCols: 2, strategy: 'random', remainder: 'new_group' })
  })
})

describe('exporting', () => {
  it.each([
    { layout: 'grid' as const, path: '三年级1班-座位表.xlsx', notice: '座位表已导出' },
    { layout: 'group' as const, path: '三年级1班-小组座位表.xlsx', notice: '小组座位表已导出' },
  ])('the $layout layout proposes "$path", writes the workbook and offers to open it', async (row) => {
    const setup = setUp()
    setup.actions.generateSeating()
    setup.state.groupAreas = twoAreas()
    setup.state.seatingLayout = row.layout
    vi.mocked(showSaveDialog).mockResolvedValue('/tmp/out.xlsx')
    await setup.actions.exportSeating()
    expect(showSaveDialog).toHaveBeenCalledWith({ defaultPath: row.path, filters: [{ name: 'Excel', extensions: ['xlsx'] }] })
    const [path, bytes] = vi.mocked(writeFile).mock.calls[0]
    expect(path).toBe('/tmp/out.xlsx')
    expect([...bytes.slice(0, 2)]).toEqual([0x50, 0x4b])
    const [notice, options] = toasts.toastSuccess.mock.calls.at(-1)!
    expect(notice).toBe(row.notice)
    options.action.onClick()
    expect(openExportedFile).toHaveBeenCalledWith('/tmp/out.xlsx')
    expect(snapshot(setup)).toMatchObject({ dirty: true, groupDirty: false })
  })

  it('a chart no workbook can hold is logged and said so, not blamed on the disk', async () => {
    const setup = setUp()
    setup.state.seatingLayout = 'group'
    // A hand-edited seat four billion rows down: readable, drawn nowhere, too large for a sheet.
    setup.state.groupAreas = [{ group: 1, bounds: { topRow: 0, leftCol: 0, width: 1, height: 1 }, seats: [{ row: 2 ** 32, col: 0, studentId: 1 }] }]
    vi.mocked(showSaveDialog).mockResolvedValue('/tmp/out.xlsx')
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    await setup.actions.exportSeating()
    expect(writeFile).not.toHaveBeenCalled()
    expect(toasts.toastInfo).toHaveBeenCalledWith('导出失败：无法生成 Excel 文件')
    expect(String(logged.mock.calls[0][0])).toContain('导出小组座位 Excel 失败')
    logged.mockRestore()
  })

  it('a cancelled dialog does nothing; a failed write is logged and shown', async () => {
    const setup = setUp()
    setup.actions.generateSeating()
    vi.mocked(showSaveDialog).mockResolvedValue(null)
    await setup.actions.exportSeating()
    expect(writeFile).not.toHaveBeenCalled()
    expect(toasts.toastInfo).not.toHaveBeenCalled()

    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    vi.mocked(showSaveDialog).mockResolvedValue('/read-only/out.xlsx')
    vi.mocked(writeFile).mockRejectedValue('forbidden path: /read-only/out.xlsx')
    await setup.actions.exportSeating()
    expect(toasts.toastInfo).toHaveBeenCalledWith('导出失败：目标路径不可写或磁盘错误')
    expect(String(logged.mock.calls[0][0])).toContain('导出 Excel 失败')
    expect(logged.mock.calls[0][1]).toMatchObject({ classId: 1 })
    logged.mockRestore()
  })
})
