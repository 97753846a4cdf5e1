// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h } from 'vue'
import { pupil, schoolClass } from './testing/fixtures'
import { byRole } from '../../ui/testing/byRole'

const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastInfo: vi.fn(), toastError: vi.fn() }))
vi.mock('../../ui/notice', () => toasts)

const { createClassWorkspace, provideClassWorkspace } = await import('../classWorkspace')
const SeatingTab = (await import('./SeatingTab.vue')).default
const SeatingOverlays = (await import('./SeatingOverlays.vue')).default

let wrapper: VueWrapper | undefined
let workspace: ReturnType<typeof createClassWorkspace>

beforeEach(() => {
  setActivePinia(createPinia())
  vi.clearAllMocks()
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  document.body.innerHTML = ''
})

async function mountTab() {
  const Host = defineComponent({
    setup() {
      workspace = createClassWorkspace(1, undefined)
      workspace.classStore.classes = [schoolClass({ rowCount: 2, colCount: 2 })]
      workspace.studentStore.students = [pupil(1, { name: '<b>甲</b>' }), pupil(2, { name: '乙' })]
      workspace.state.activeTab = 'seating'
      provideClassWorkspace(workspace)
      return () => h('div', [h(SeatingTab), h(SeatingOverlays)])
    },
  })
  wrapper = mount(Host, { attachTo: document.body })
  await flushPromises()
  return wrapper
}

const dialog = () => document.body.querySelector<HTMLElement>('[role="dialog"][aria-modal="true"]')
async function press(name: string, root?: ParentNode) {
  byRole('button', name, root)!.click()
  await flushPromises()
}

describe('SeatingTab', () => {
  it('offers saving and exporting only once the layout shown has a chart', async () => {
    await mountTab()
    expect(byRole('button', '保存记录')).toBeUndefined()
    await press('智能排座')
    expect(byRole('button', '保存记录')).toBeDefined()
    expect(byRole('button', '导出 Excel')).toBeDefined()
    await press('小组式')
    expect(byRole('button', '保存记录')).toBeUndefined()
    expect(document.body.textContent).toContain('设置每组人数与每排列数后，点击「生成小组座位」')
    expect(byRole('button', '生成小组座位')).toBeDefined()
  })

  it('writes each broken rule as a line of names, a missing student as its id, in both layouts', async () => {
    await mountTab()
    workspace.seatingStore.report = {
      overflowStudentIds: [2, 42],
      unsatisfiedExclusions: [{ aId: 1, bId: 2 }],
      focusFrontViolatedIds: [1],
      isolationViolatedIds: [42],
    }
    await flushPromises()
    const lines = () => [...document.body.querySelectorAll('[data-testid="report-banner"] p')].map((p) => p.textContent)
    const expected = [
      '座位不足，2 名学生未能安排：乙、42',
      '以下打散对仍相邻：<b>甲</b>↔乙',
      '以下重点关注学生未能进入前 3 排：<b>甲</b>',
      '以下学生的隔离要求无法满足（无可用空位腾空）：42',
    ]
    expect(lines()).toEqual(expected)
    await press('小组式')
    expect(lines()).toEqual(expected)
    expect(document.body.querySelector('[data-testid="report-banner"] b')).toBeNull()
  })

  it('asks before leaving an unsaved chart; "继续编辑" stays, "不保存" drops it and goes on', async () => {
    await mountTab()
    await press('智能排座')
    workspace.switchTab('roster')
    await flushPromises()
    expect(dialog()!.textContent).toContain('是否保存当前排座信息？离开后排座结果将丢失。')
    await press('继续编辑', dialog()!)
    expect(workspace.state.activeTab).toBe('seating')
    expect(workspace.seating.state.unsavedDialogOpen).toBe(false)

    workspace.switchTab('grouping')
    await flushPromises()
    await press('不保存', dialog()!)
    expect(workspace.state.activeTab).toBe('grouping')
    expect(workspace.seatingStore.assignments).toEqual([])
  })

  it('shows the "未保存" tag only in the group layout', async () => {
    await mountTab()
    await press('智能排座')
    expect(document.body.textContent).not.toContain('未保存')
    await press('小组式')
    Object.assign(workspace.seating.state.groupLayoutOptions, { groupSize: 2, layoutCols: 1 })
    await press('生成小组座位')
    expect(document.body.textContent).toContain('未保存')
  })

  it('shows the loading hint and no chart while the class is not known', async () => {
    await mountTab()
    workspace.classStore.classes = []
    await flushPromises()
    expect(document.body.textContent).toContain('班级信息加载中…')
    expect(document.body.querySelector('[data-testid="seat-grid"]')).toBeNull()
  })
})
