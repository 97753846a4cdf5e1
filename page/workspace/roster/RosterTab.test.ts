// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia, type Pinia } from 'pinia'
import { createMemoryHistory, type Router } from 'vue-router'
import { createAppRouter } from '../../frame/router'
import { okResult, validationError } from '../../data/result'
import { workbookOf } from '../../exchange/testing/fixtures'
import ClassDetailPage from '../ClassDetailPage.vue'
import { makeClass, makeStudent } from '../../data/testing/records'
import { createFakeRoster, type FakeRoster } from '../testing/fakeRoster'
import { loadExchangeBeforeTests } from '../testing/exchangeLoaded'
import { byRole, type Role } from '../../ui/testing/byRole'

let roster: FakeRoster
vi.mock('../../data/studentRepository', () => ({
  listStudents: (...args: [number]) => roster.listStudents(...args),
  createStudent: (...args: Parameters<FakeRoster['createStudent']>) => roster.createStudent(...args),
  updateStudent: (...args: Parameters<FakeRoster['updateStudent']>) => roster.updateStudent(...args),
  deleteStudent: (...args: [number]) => roster.deleteStudent(...args),
  importStudents: (...args: Parameters<FakeRoster['importStudents']>) => roster.importStudents(...args),
}))
const exclusions = vi.hoisted(() => ({ listExclusions: vi.fn() }))
vi.mock('../../data/exclusionRepository', () => exclusions)
vi.mock('../../data/classRepository', () => ({ listClasses: async () => okResult([makeClass(1, { name: '三年级1班' })]) }))
vi.mock('../../data/ruleConfigRepository', async (importOriginal) => {
  const original = await importOriginal<typeof import('../../data/ruleConfigRepository')>()
  return { ...original, getRuleConfig: async (classId: number) => okResult(original.defaultRulesFor(classId)) }
})
vi.mock('../../data/recordRepository', () => ({ getRecord: vi.fn() }))
const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastInfo: vi.fn(), toastError: vi.fn() }))
vi.mock('../../ui/notice', () => toasts)
const host = vi.hoisted(() => ({ showOpenDialog: vi.fn(), readFile: vi.fn() }))
vi.mock('../../platform/dialog', () => ({ showOpenDialog: host.showOpenDialog }))
vi.mock('../../platform/fs', () => ({ readFile: host.readFile }))
vi.mock('../../data/logger', () => ({ logger: { debug: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn() } }))

let pinia: Pinia
let router: Router
let wrapper: VueWrapper | undefined

loadExchangeBeforeTests()

beforeEach(async () => {
  vi.clearAllMocks()
  roster = createFakeRoster()
  exclusions.listExclusions.mockResolvedValue(okResult([]))
  pinia = createPinia()
  setActivePinia(pinia)
  router = createAppRouter(createMemoryHistory())
  await router.push('/class/1')
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
})

async function mountRoster() {
  wrapper = mount(ClassDetailPage, { attachTo: document.body, global: { plugins: [router, pinia] } })
  await flushPromises()
}

const dialog = () => document.body.querySelector<HTMLElement>('[role="dialog"]')
const banner = () => wrapper!.find('[role="alert"]')
function field(label: string): HTMLInputElement {
  const caption = [...dialog()!.querySelectorAll('label')].find((element) => element.textContent?.trim().startsWith(label))
  return caption!.querySelector('input, select')!
}
async function type(label: string, value: string) {
  const input = field(label)
  input.value = value
  input.dispatchEvent(new Event(input.tagName === 'SELECT' ? 'change' : 'input'))
  await flushPromises()
}
async function press(text: string, root?: ParentNode, role: Role = 'button') {
  byRole(role, text, root)!.click()
  await flushPromises()
}
const rowOf = (name: string) => wrapper!.findAll('[data-testid="student-row"]').find((row) => row.text().includes(name))!

describe('the student dialog', () => {
  it.each([
    {
      typed: { '学号 *': '  20240101 ', '姓名 *': ' 张三 ', '身高(cm)': '', 成绩: '', 备注: '   ' },
      input: { studentNo: '20240101', name: '张三', gender: 'male', heightCm: null, score: null, focusFront: false, note: null },
    },
    {
      typed: { '学号 *': '7', '姓名 *': '李四', '性别 *': 'female', '身高(cm)': '170.5', 成绩: '0', 备注: ' 近视 ' },
      input: { studentNo: '7', name: '李四', gender: 'female', heightCm: 170.5, score: 0, focusFront: false, note: '近视' },
    },
  ])('adds what the form says: trimmed texts, empty numbers and a blank note as none ($input.name)', async ({ typed, input }) => {
    await mountRoster()
    await press('添加学生')
    expect(dialog()!.textContent).toContain('添加学生')
    for (const [label, value] of Object.entries(typed)) await type(label, value)
    await press('保存', dialog()!)
    expect(roster.createStudent).toHaveBeenCalledWith(1, input)
    expect(toasts.toastSuccess).toHaveBeenCalledWith('学生已添加')
    expect(dialog()).toBeNull()
  })

  it('keeps the dialog open with the form as typed when the repository refuses', async () => {
    roster.refusal = validationError('学号不能为空')
    await mountRoster()
    await press('添加学生')
    await type('姓名 *', '王五')
    await press('保存', dialog()!)
    expect(dialog()).not.toBeNull()
    expect(field('姓名 *').value).toBe('王五')
    expect(banner().text()).toBe('学号不能为空')
    expect(toasts.toastSuccess).not.toHaveBeenCalled()
  })

  it('edits a student without height with an empty field, a score of 0 as "0", and saves it unchanged', async () => {
    roster.students = [makeStudent(5, { name: '赵六', heightCm: null, score: 0, note: null, focusFront: true })]
    await mountRoster()
    await press('编辑', rowOf('赵六').element)
    expect(dialog()!.textContent).toContain('编辑学生')
    expect(field('身高(cm)').value).toBe('')
    expect(field('成绩').value).toBe('0')
    expect(field('备注').value).toBe('')
    expect(field('重点关注').checked).toBe(true)
    await press('保存', dialog()!)
    expect(roster.updateStudent).toHaveBeenCalledWith(5, {
      studentNo: '20240105', name: '赵六', gender: 'male', heightCm: null, score: 0, focusFront: true, note: null,
    })
    expect(toasts.toastSuccess).toHaveBeenCalledWith('学生已更新')
  })

  it('opens empty for a new student after editing one', async () => {
    roster.students = [makeStudent(5, { name: '赵六' })]
    await mountRoster()
    await press('编辑', rowOf('赵六').element)
    await press('取消', dialog()!)
    await press('添加学生')
    expect(['学号 *', '姓名 *', '身高(cm)', '成绩', '备注'].map((label) => field(label).value)).toEqual(['', '', '', '', ''])
  })
})

describe('the student table', () => {
  it('shows the columns as a teacher reads them, markup as text', async () => {
    roster.students = [
      makeStudent(1, { name: '<b>钱七</b>', gender: 'female', heightCm: null, score: null, focusFront: true, note: '<i>x</i>' }),
      makeStudent(2, { name: '孙八', score: 95.5, note: null }),
    ]
    await mountRoster()
    const cells = (name: string) => rowOf(name).findAll('td').map((cell) => cell.text())
    expect(cells('钱七').slice(1, 8)).toEqual(['20240101', '<b>钱七</b>', '女', '—', '—', '是', '<i>x</i>'])
    expect(cells('孙八').slice(1, 8)).toEqual(['20240102', '孙八', '男', '160', '95.5', '', ''])
    expect(wrapper!.find('b').exists()).toBe(false)
    expect(wrapper!.text()).not.toContain('名单为空')
  })

  it('says the roster is empty once loaded, and loading before that', async () => {
    let answer!: () => void
    roster.listStudents.mockImplementationOnce(() => new Promise((resolve) => (answer = () => resolve(okResult([])))))
    await mountRoster()
    expect(wrapper!.text()).toContain('加载中…')
    answer()
    await flushPromises()
    expect(wrapper!.text()).not.toContain('加载中…')
    expect(wrapper!.text()).toContain('名单为空，点击「添加学生」或「Excel 导入」')
  })
})

describe('deleting the ticked students', () => {
  async function tick(...names: string[]) {
    for (const name of names) {
      const box = rowOf(name).find('input[type="checkbox"]')
      ;(box.element as HTMLInputElement).checked = !(box.element as HTMLInputElement).checked
      await box.trigger('change')
    }
  }

  beforeEach(() => {
    roster.students = [1, 2, 3, 4].map((id) => makeStudent(id))
  })

  it('removes in the order ticked, counts only the removals that answered true, then reloads the pairs', async () => {
    roster.failingRemovals.add(1)
    await mountRoster()
    await tick('学生3', '学生2', '学生4', '学生2', '学生2', '学生1')
    // 学生2 was unticked and ticked again: it goes after 学生4.
    await press('删除所选（4）')
    expect(dialog()!.textContent).toContain('确认删除所选 4 名学生？该操作会同步删除相关的打散规则。')
    exclusions.listExclusions.mockClear()
    await press('删除', dialog()!)
    expect(roster.deleteStudent.mock.calls.map(([id]) => id)).toEqual([3, 4, 2, 1])
    expect(exclusions.listExclusions).toHaveBeenCalledTimes(1)
    expect(exclusions.listExclusions.mock.invocationCallOrder[0]).toBeGreaterThan(
      roster.deleteStudent.mock.invocationCallOrder[3],
    )
    expect(toasts.toastSuccess).toHaveBeenCalledWith('已删除 3 名学生')
    expect(banner().text()).toBe('删除学生失败')
    expect(dialog()).toBeNull()
    expect(byRole('button', /删除所选/)).toBeUndefined()
    expect(wrapper!.findAll('[data-testid="student-row"]').map((row) => row.text().includes('学生1'))).toEqual([true])
  })

  it('counts 2 when the last of three removals fails', async () => {
    roster.failingRemovals.add(3)
    await mountRoster()
    await tick('学生1', '学生2', '学生3')
    await press('删除所选（3）')
    await press('删除', dialog()!)
    expect(toasts.toastSuccess).toHaveBeenCalledWith('已删除 2 名学生')
  })

  it('rests its buttons while deleting and frees them even when a removal throws', async () => {
    let fail!: (reason: unknown) => void
    roster.deleteStudent.mockImplementationOnce(() => new Promise((_resolve, reject) => (fail = reject)))
    wrapper = mount(ClassDetailPage, {
      attachTo: document.body,
      global: { plugins: [router, pinia], config: { errorHandler: () => {} } },
    })
    await flushPromises()
    await tick('学生1')
    await press('删除所选（1）')
    await press('删除', dialog()!)
    expect(byRole('button', '删除中…', dialog()!)!.disabled).toBe(true)
    expect(byRole('button', '取消', dialog()!)!.disabled).toBe(true)
    expect(byRole('button', '删除中…', wrapper.element)!.disabled).toBe(false)
    // A second press while it runs starts nothing.
    byRole('button', '删除中…', dialog()!)!.disabled = false
    await press('删除中…', dialog()!)
    expect(roster.deleteStudent).toHaveBeenCalledTimes(1)
    fail(new Error('connection lost'))
    await flushPromises()
    expect(byRole('button', '删除', dialog()!)!.disabled).toBe(false)
    expect(byRole('button', '删除所选（1）')).toBeDefined()
  })
})

describe('importing from a workbook', () => {
  const threeStudents = workbookOf([
    ['学号', '姓名', '性别'],
    ['1', '沈一', '女'],
    ['2', '韩二', '男'],
    ['3', '杨三', '女'],
  ])

  it('closes the dialog and tells how many came in', async () => {
    host.showOpenDialog.mockResolvedValue('/home/teacher/名单.xlsx')
    host.readFile.mockResolvedValue(threeStudents)
    await mountRoster()
    await press('Excel 导入')
    await press('选择 Excel 文件', dialog()!)
    expect(dialog()!.textContent).toContain('已选择：名单.xlsx')
    await press('确认导入 3 人', dialog()!)
    expect(roster.importStudents).toHaveBeenCalledWith(1, expect.arrayContaining([expect.objectContaining({ name: '韩二' })]))
    expect(toasts.toastSuccess).toHaveBeenCalledWith('成功导入 3 名学生')
    expect(dialog()).toBeNull()
  })

  it('outlasts a change of tab: the file stays read and the notice still comes', async () => {
    host.showOpenDialog.mockResolvedValue('/home/teacher/名单.xlsx')
    host.readFile.mockResolvedValue(threeStudents)
    let answer!: () => void
    roster.importStudents.mockImplementationOnce(
      (_classId, rows) => new Promise((resolve) => (answer = () => resolve(okResult({ imported: rows.length, errors: [] })))),
    )
    await mountRoster()
    await press('Excel 导入')
    await press('选择 Excel 文件', dialog()!)
    await press('分组', undefined, 'tab')
    await press('名单', undefined, 'tab')
    expect(dialog()!.textContent).toContain('已选择：名单.xlsx')
    await press('确认导入 3 人', dialog()!)
    await press('分组', undefined, 'tab')
    answer()
    await flushPromises()
    expect(toasts.toastSuccess).toHaveBeenCalledWith('成功导入 3 名学生')
    expect(dialog()).toBeNull()
  })

  it.each([
    { bad: 100, listed: 100, rest: null },
    { bad: 101, listed: 100, rest: '另有 1 行错误未显示' },
    { bad: 2500, listed: 100, rest: '另有 2400 行错误未显示' },
  ])('lists at most 100 of $bad row errors, with the count of the rest', async ({ bad, listed, rest }) => {
    const rows = Array.from({ length: bad }, (_, i) => [String(i + 1), `学生${i + 1}`, 'M'])
    host.showOpenDialog.mockResolvedValue('/home/teacher/名单.xlsx')
    host.readFile.mockResolvedValue(workbookOf([['学号', '姓名', '性别'], ...rows]))
    await mountRoster()
    await press('Excel 导入')
    await press('选择 Excel 文件', dialog()!)
    expect(dialog()!.textContent).toContain(`解析到 0 行有效数据，${bad} 行存在错误`)
    const items = [...dialog()!.querySelectorAll('[aria-label="错误行"] li')].map((item) => item.textContent!.trim())
    expect(items.slice(0, listed)).toEqual(rows.slice(0, listed).map((_, i) => `第 ${i + 2} 行：性别「M」无效，只能填男或女`))
    expect(items.slice(listed)).toEqual(rest === null ? [] : [rest])
  })

  it('lists the refusals of the batch, row 0 included, and offers no confirm button', async () => {
    roster.importAnswer = okResult({ imported: 0, errors: [{ row: 0, reason: '导入后总数 73 超过单班上限 70 人' }] })
    host.showOpenDialog.mockResolvedValue('/home/teacher/名单.xlsx')
    host.readFile.mockResolvedValue(threeStudents)
    await mountRoster()
    await press('Excel 导入')
    await press('选择 Excel 文件', dialog()!)
    await press('确认导入 3 人', dialog()!)
    expect(dialog()!.textContent).toContain('解析到 3 行有效数据，1 行存在错误')
    expect(dialog()!.textContent).toContain('第 0 行：导入后总数 73 超过单班上限 70 人')
    expect(byRole('button', /确认导入/, dialog()!)).toBeUndefined()
    expect(toasts.toastSuccess).not.toHaveBeenCalled()
  })
})

