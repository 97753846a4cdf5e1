// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { defineComponent, h } from 'vue'
import { useClassStore } from '../../data/stores/class'
import { useStudentStore } from '../../data/stores/student'
import { dbError, errResult, okResult } from '../../data/result'
import type { RecordInput, SeatingRecord, Student } from '../../data/types'
import { readWritten, student } from '../../exchange/testing/fixtures'
import { makeClass } from '../../data/testing/records'
import { createClassWorkspace, provideClassWorkspace, type ClassWorkspace } from '../classWorkspace'
import GroupingTab from './GroupingTab.vue'
import { loadExchangeBeforeTests } from '../testing/exchangeLoaded'
import { accessibleName, allByRole, byRole, byText } from '../../ui/testing/byRole'

const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastInfo: vi.fn(), toastError: vi.fn() }))
vi.mock('../../ui/notice', () => toasts)
const engine = vi.hoisted(() => ({ makeGroups: vi.fn() }))
vi.mock('../../engine', async (importOriginal) => {
  const original = await importOriginal<typeof import('../../engine')>()
  engine.makeGroups.mockImplementation(original.makeGroups)
  return { ...original, makeGroups: engine.makeGroups }
})
const repository = vi.hoisted(() => ({ createRecord: vi.fn() }))
vi.mock('../../data/recordRepository', () => ({ createRecord: repository.createRecord }))
const host = vi.hoisted(() => ({ showSaveDialog: vi.fn(), writeFile: vi.fn(), openExportedFile: vi.fn() }))
vi.mock('../../platform/dialog', () => ({ showSaveDialog: host.showSaveDialog }))
vi.mock('../../platform/fs', () => ({ writeFile: host.writeFile }))
vi.mock('../../ui/openExportedFile', () => ({ openExportedFile: host.openExportedFile }))

let wrapper: VueWrapper | undefined
let workspace: ClassWorkspace
let savedCount = 0

function storedRecord(classId: number, input: RecordInput): SeatingRecord {
  savedCount += 1
  return {
    id: savedCount,
    classId,
    name: input.name ?? '2026-03-02 08:15 排座',
    rulesSnapshot: input.rulesSnapshot,
    seats: input.seats,
    createdAt: '2026-03-02T00:15:00.000Z',
  }
}

loadExchangeBeforeTests()

beforeEach(() => {
  setActivePinia(createPinia())
  vi.clearAllMocks()
  savedCount = 0
  repository.createRecord.mockImplementation(async (classId: number, input: RecordInput) => okResult(storedRecord(classId, input)))
  useClassStore().classes = [makeClass(3, { name: '三年级2班' })]
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
})

function roster(count: number, fields: (index: number) => Partial<Student> = () => ({})): Student[] {
  return Array.from({ length: count }, (_, index) => student(`学生${index + 1}`, { id: 100 + index, classId: 3, ...fields(index) }))
}

async function mountTab(students: Student[]) {
  useStudentStore().students = students
  const Host = defineComponent({
    setup() {
      workspace = createClassWorkspace(3, undefined)
      provideClassWorkspace(workspace)
      return () => h(GroupingTab)
    },
  })
  wrapper = mount(Host, { attachTo: document.body })
  await flushPromises()
  return wrapper
}

const root = () => wrapper!.element
const button = (name: string) => byRole('button', name, root())
const cards = () => allByRole('region', root())
const shown = (element: HTMLElement | undefined) => element?.textContent?.trim()
const cardTitles = () => cards().map((card) => shown(byText(/^第 \d+ 组$/, card)))
const headCounts = () => cards().map((card) => shown(byText(/^\d+ 人$/, card)))
const chipTexts = () => cards().map((card) => allByRole('listitem', card).map(accessibleName))
const chip = (name: string) => allByRole('listitem', root()).find((item) => accessibleName(item) === name)!
const unsavedTag = () => byText('未保存', root())

async function setSize(text: string) {
  const input = byRole('spinbutton', '每组人数', root())!
  input.value = text
  input.dispatchEvent(new Event('input'))
  await flushPromises()
}

async function choose(label: string) {
  byRole('radio', label, root())!.click()
  await flushPromises()
}

async function press(name: string) {
  button(name)!.click()
  await flushPromises()
}

describe('generating groups', () => {
  it.each([
    { students: 7, size: '3', remainder: '自成一组', counts: ['3 人', '3 人', '1 人'] },
    { students: 7, size: '3', remainder: '并入前组', counts: ['4 人', '3 人'] },
    { students: 5, size: '6', remainder: '自成一组', counts: ['5 人'] },
  ])('$students students in groups of $size, $remainder: $counts', async ({ students, size, remainder, counts }) => {
    await mountTab(roster(students))
    await setSize(size)
    await choose(remainder)
    await press('生成分组')
    expect(headCounts()).toEqual(counts)
    expect(cardTitles()).toEqual(counts.map((_, n) => `第 ${n + 1} 组`))
    expect(cards().map(accessibleName)).toEqual(cardTitles())
    expect(chipTexts().flat().sort()).toEqual(roster(students).map((s) => s.name).sort())
    expect(unsavedTag()).toBeDefined()
    expect(toasts.toastSuccess).toHaveBeenCalledWith('已生成分组')
  })

  it('hands the engine the roster in its order and the chosen options, without a seed', async () => {
    await mountTab(roster(8, (i) => ({ gender: i % 2 ? 'female' : 'male', score: i * 10 })))
    await setSize('4')
    await choose('成绩均衡')
    await press('生成分组')
    const [students, options] = engine.makeGroups.mock.calls[0]
    expect(students.map((s: Student) => s.id)).toEqual([100, 101, 102, 103, 104, 105, 106, 107])
    expect(Object.keys(students[0])).toEqual(['id', 'studentNo', 'name', 'gender', 'heightCm', 'score', 'focusFront'])
    expect(options).toEqual({ groupSize: 4, strategy: 'score_balanced', remainder: 'new_group' })
  })

  it.each(['', '1', '21', '2.5', '-4'])('refuses the size "%s" before the engine sees it', async (size) => {
    await mountTab(roster(7))
    await setSize(size)
    await press('生成分组')
    expect(toasts.toastInfo).toHaveBeenCalledWith('每组人数须为 2 到 20 的整数')
    expect(engine.makeGroups).not.toHaveBeenCalled()
    expect(cards()).toHaveLength(0)
    expect(unsavedTag()).toBeUndefined()
  })

  it('keeps the groups shown when a later size is refused', async () => {
    await mountTab(roster(6))
    await setSize('3')
    await press('生成分组')
    await setSize('30')
    await press('生成分组')
    expect(headCounts()).toEqual(['3 人', '3 人'])
  })

  it('asks for students first when the roster is empty', async () => {
    await mountTab([])
    await press('生成分组')
    expect(toasts.toastInfo).toHaveBeenCalledWith('名单为空，请先添加学生')
    expect(engine.makeGroups).not.toHaveBeenCalled()
    expect(wrapper!.text()).toContain('设置每组人数与策略后，点击「生成分组」')
  })
})

describe('the cards', () => {
  it('shows the hint and no save or export before the first generation', async () => {
    await mountTab(roster(4))
    expect(wrapper!.text()).toContain('设置每组人数与策略后，点击「生成分组」')
    expect(button('保存记录')).toBeUndefined()
    expect(button('导出 Excel')).toBeUndefined()
    await press('生成分组')
    expect(wrapper!.text()).not.toContain('点击「生成分组」')
    expect(button('保存记录')).toBeDefined()
    expect(button('导出 Excel')).toBeDefined()
  })

  it('tints a chip by gender and shows the bare id of a student deleted since', async () => {
    const students = [
      student('李雷', { id: 11, gender: 'male' }),
      student('韩梅梅', { id: 12, gender: 'female' }),
      student('林涛', { id: 13, gender: 'male' }),
    ]
    await mountTab(students)
    await setSize('3')
    await press('生成分组')
    useStudentStore().students = students.filter((s) => s.id !== 13)
    await flushPromises()
    const tint = (text: string) => [...chip(text).classList]
    expect(tint('李雷')).toContain('chip-male')
    expect(tint('韩梅梅')).toContain('chip-female')
    // A student the roster no longer holds keeps the place, under the other tint.
    expect(tint('13')).toContain('chip-female')
    expect(headCounts()).toEqual(['3 人'])
  })
})

describe('saving the groups', () => {
  it('writes a new grouping record under the automatic name and clears the mark', async () => {
    await mountTab(roster(4))
    workspace.seating.state.loadedRecordId = 42
    workspace.seating.state.loadedRecordLayout = 'grid'
    workspace.seating.state.showName = false
    await setSize('2')
    await choose('性别均衡')
    await press('生成分组')
    await press('保存记录')

    const [classId, input] = repository.createRecord.mock.calls[0]
    expect(classId).toBe(3)
    expect(input.name).toBeUndefined()
    expect(JSON.parse(input.seats)).toEqual({ groups: workspace.grouping.state.groups })
    expect(input.rulesSnapshot).toBe('{"layout_mode":"group","groupSize":2,"strategy":"gender_balanced","remainder":"new_group","showName":false}')
    expect(toasts.toastSuccess).toHaveBeenLastCalledWith('已保存记录「2026-03-02 08:15 排座」')
    expect(unsavedTag()).toBeUndefined()
    expect(workspace.seating.state.loadedRecordId).toBe(42)
    expect(workspace.seating.state.loadedRecordLayout).toBe('grid')
  })

  it('makes a new record on every press, also for groups read from a record', async () => {
    await mountTab(roster(4))
    workspace.grouping.state.groups = [[100, 101], [102, 103]]
    await flushPromises()
    await press('保存记录')
    await press('保存记录')
    expect(repository.createRecord).toHaveBeenCalledTimes(2)
    expect(repository.createRecord.mock.calls.map(([, input]) => input.seats)).toEqual([
      '{"groups":[[100,101],[102,103]]}',
      '{"groups":[[100,101],[102,103]]}',
    ])
  })

  it("shows the store's message and keeps the mark when the save fails", async () => {
    repository.createRecord.mockResolvedValue(errResult(dbError('数据库写入失败')))
    await mountTab(roster(4))
    await press('生成分组')
    await press('保存记录')
    expect(toasts.toastError).toHaveBeenCalledWith({ message: '数据库写入失败' })
    expect(toasts.toastSuccess).not.toHaveBeenCalledWith(expect.stringContaining('已保存记录'))
    expect(unsavedTag()).toBeDefined()
  })

  it('stores no size outside the offered bounds', async () => {
    await mountTab(roster(4))
    await press('生成分组')
    await setSize('')
    await press('保存记录')
    expect(toasts.toastInfo).toHaveBeenCalledWith('每组人数须为 2 到 20 的整数')
    expect(repository.createRecord).not.toHaveBeenCalled()
    expect(unsavedTag()).toBeDefined()
  })
})

describe('exporting the group roster', () => {
  it('writes the workbook to the chosen path and offers to open it', async () => {
    host.showSaveDialog.mockResolvedValue('/tmp/分组.xlsx')
    const students = [student('李雷', { id: 11, studentNo: '007' }), student('韩梅梅', { id: 12, studentNo: '008', gender: 'female' })]
    await mountTab(students)
    workspace.grouping.state.groups = [[12], [11]]
    await flushPromises()
    await press('导出 Excel')

    expect(host.showSaveDialog).toHaveBeenCalledWith({
      defaultPath: '三年级2班-分组名单.xlsx',
      filters: [{ name: 'Excel', extensions: ['xlsx'] }],
    })
    const [path, bytes] = host.writeFile.mock.calls[0]
    expect(path).toBe('/tmp/分组.xlsx')
    expect(readWritten(bytes).cells).toEqual([
      ['组号', '学号', '姓名', '性别'],
      ['第 1 组', '008', '韩梅梅', '女'],
      ['第 2 组', '007', '李雷', '男'],
    ])
    const [message, options] = toasts.toastSuccess.mock.calls[0]
    expect(message).toBe('分组名单已导出')
    expect(options.action.label).toBe('打开')
    options.action.onClick()
    expect(host.openExportedFile).toHaveBeenCalledWith('/tmp/分组.xlsx')
  })

  it('does nothing when the save dialog is cancelled', async () => {
    host.showSaveDialog.mockResolvedValue(null)
    await mountTab(roster(4))
    await press('生成分组')
    vi.clearAllMocks()
    await press('导出 Excel')
    expect(host.writeFile).not.toHaveBeenCalled()
    expect(Object.values(toasts).every((notice) => notice.mock.calls.length === 0)).toBe(true)
  })

  it.each([
    { failing: 'the dialog', arrange: () => host.showSaveDialog.mockRejectedValue('dialog failed') },
    { failing: 'the write', arrange: () => (host.showSaveDialog.mockResolvedValue('/ro/x.xlsx'), host.writeFile.mockRejectedValue('permission denied')) },
  ])('logs and tells the teacher when $failing fails, and keeps the mark', async ({ arrange }) => {
    arrange()
    await mountTab(roster(4))
    await press('生成分组')
    await press('导出 Excel')
    expect(console.error).toHaveBeenCalledWith(expect.stringContaining('导出分组 Excel 失败'), expect.objectContaining({ classId: 3 }))
    expect(toasts.toastInfo).toHaveBeenCalledWith('导出失败：目标路径不可写或磁盘错误')
    expect(unsavedTag()).toBeDefined()
  })
})
