// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createMemoryHistory, type Router } from 'vue-router'
import HomePage from './HomePage.vue'
import { createAppRouter } from './router'
import { makeClass } from '../data/testing/records'
import { stubStores, type StubbedClassStore } from './testing/stubbedStores'
import { byRole } from '../ui/testing/byRole'
import { firstScreenText } from './firstScreenFonts'
import { navEntries } from './navEntries'

let classStore: StubbedClassStore
const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastInfo: vi.fn(), toastError: vi.fn() }))
vi.mock('../ui/notice', () => toasts)
// Only the route is followed here, not the class workspace behind it.
vi.mock('../workspace/ClassDetailPage.vue', () => ({ default: { render: () => null } }))

let wrapper: VueWrapper | undefined
let router: Router

beforeEach(async () => {
  ;({ classStore } = stubStores())
  vi.clearAllMocks()
  router = createAppRouter(createMemoryHistory())
  await router.push('/')
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
})

async function mountHome() {
  wrapper = mount(HomePage, { attachTo: document.body, global: { plugins: [router] } })
  await flushPromises()
  return wrapper
}

const body = () => document.body
const dialog = () => body().querySelector<HTMLElement>('[role="dialog"]')

async function openCreateDialog() {
  byRole('button', '新建班级')!.click()
  await flushPromises()
  const fields = dialog()!.querySelectorAll<HTMLInputElement | HTMLSelectElement>('input, select')
  return { name: fields[0] as HTMLInputElement, rows: fields[1] as HTMLInputElement, cols: fields[2] as HTMLInputElement, layout: fields[3] as HTMLSelectElement, podium: fields[4] as HTMLSelectElement }
}

async function type(field: HTMLInputElement | HTMLSelectElement, value: string) {
  field.value = value
  field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? 'change' : 'input'))
  await flushPromises()
}

async function pressCreate() {
  byRole('button', '创建', dialog()!)!.click()
  await flushPromises()
}

describe('home page list', () => {
  it('refreshes the class store every time it is entered', async () => {
    await mountHome()
    wrapper!.unmount()
    await mountHome()
    expect(classStore.refresh).toHaveBeenCalledTimes(2)
  })

  it('shows the empty state, with the banner when loading failed', async () => {
    classStore.error = '查询班级列表失败'
    await mountHome()
    expect(wrapper!.find('[role="alert"]').text()).toBe('查询班级列表失败')
    expect(wrapper!.text()).toContain('还没有班级')
    expect(wrapper!.text()).not.toContain('加载中…')
  })

  it('shows the placeholder only while loading an empty list', async () => {
    classStore.loading = true
    await mountHome()
    expect(wrapper!.text()).toContain('加载中…')
    expect(wrapper!.text()).not.toContain('还没有班级')

    classStore.classes = [makeClass(1)]
    await flushPromises()
    expect(wrapper!.text()).not.toContain('加载中…')
    expect(wrapper!.findAll('[data-testid="class-card"]')).toHaveLength(1)
  })

  it('writes the size and podium lines of each card', async () => {
    classStore.classes = [
      makeClass(1, { rowCount: 7, colCount: 8, layoutMode: 'grid', podiumSide: 'left' }),
      makeClass(2, { rowCount: 5, colCount: 6, layoutMode: 'group', podiumSide: 'bottom' }),
    ]
    await mountHome()
    const cards = wrapper!.findAll('[data-testid="class-card"]')
    expect(cards[0].text()).toContain('7 行 × 8 列 · 网格布局')
    expect(cards[0].text()).toContain('讲台方位：左')
    expect(cards[1].text()).toContain('5 行 × 6 列 · 小组布局')
    expect(cards[1].text()).toContain('讲台方位：后')
  })

  it('cycles the decorations with the card position', async () => {
    classStore.classes = [40, 30, 20, 10, 5].map((id) => makeClass(id))
    await mountHome()
    const kinds = wrapper!.findAll('[data-testid="class-card"] svg[data-kind]').map((s) => s.attributes('data-kind'))
    expect(kinds).toEqual(['student', 'book', 'star', 'student', 'book'])
  })

  it('moves the decorations along when classes are added and removed in one visit', async () => {
    await mountHome()
    const kinds = () => wrapper!.findAll('[data-testid="class-card"] svg[data-kind]').map((s) => s.attributes('data-kind'))
    // A new class heads the list, so every card already shown moves down one.
    for (const id of [1, 2, 3]) {
      classStore.classes = [makeClass(id), ...classStore.classes]
      await flushPromises()
    }
    expect(kinds()).toEqual(['student', 'book', 'star'])
    classStore.classes = classStore.classes.slice(1)
    await flushPromises()
    expect(kinds()).toEqual(['student', 'book'])
  })

  it('shows a name with markup as plain text', async () => {
    classStore.classes = [makeClass(1, { name: '<img src=x onerror=alert(1)><b>一班</b>' })]
    await mountHome()
    const card = wrapper!.find('[data-testid="class-card"]')
    expect(card.find('img').exists()).toBe(false)
    expect(card.find('b').exists()).toBe(false)
    expect(card.text()).toContain('<img src=x onerror=alert(1)><b>一班</b>')
  })

  it('opens the class from the button that names it on its card', async () => {
    classStore.classes = [makeClass(12, { name: '三年级2班' })]
    await mountHome()
    const card = wrapper!.find('[data-testid="class-card"]')
    // The card's buttons stand side by side; none holds another.
    expect(card.findAll('button button')).toHaveLength(0)
    byRole('button', '三年级2班', card.element as HTMLElement)!.click()
    await flushPromises()
    expect(router.currentRoute.value.name).toBe('class-detail')
    expect(router.currentRoute.value.params.id).toBe('12')
  })
})

describe('the first screen', () => {
  // Its fonts are asked for before it is drawn: a word of its own whose
  // characters are not in that text would wait for its face once drawn.
  it('asks ahead for the fonts of every character it draws of its own', async () => {
    const drawnText = async (): Promise<string> => {
      const text = (await mountHome()).element.textContent ?? ''
      wrapper!.unmount()
      wrapper = undefined
      return text
    }
    classStore.classes = []
    classStore.loading = true
    let text = await drawnText()
    classStore.loading = false
    text += await drawnText()
    classStore.classes = (['grid', 'group'] as const).flatMap((layoutMode, at) =>
      (['top', 'bottom', 'left', 'right'] as const).map((podiumSide, side) =>
        makeClass(at * 4 + side + 1, { layoutMode, podiumSide, rowCount: 12, colCount: 34 }),
      ),
    )
    text += await drawnText()
    text += 'Quillane' + navEntries.map((entry) => entry.label).join('')
    const asked = Object.values(firstScreenText).join('')
    const missing = [...new Set(text.replace(/\s/g, ''))].filter((character) => !asked.includes(character))
    expect(missing).toEqual([])
  })
})

describe('creating a class', () => {
  it('starts from the defaults and does nothing for a blank name', async () => {
    await mountHome()
    const form = await openCreateDialog()
    expect([form.name.value, form.rows.value, form.cols.value, form.layout.value, form.podium.value]).toEqual(['', '7', '8', 'grid', 'top'])
    await type(form.name, '   ')
    await pressCreate()
    expect(classStore.create).not.toHaveBeenCalled()
    expect(toasts.toastSuccess).not.toHaveBeenCalled()
    expect(dialog()).not.toBeNull()
  })

  it('creates with the trimmed name, closes and resets the form', async () => {
    await mountHome()
    let form = await openCreateDialog()
    await type(form.name, '  三年级2班 ')
    await type(form.rows, '5')
    await type(form.cols, '6')
    await type(form.layout, 'group')
    await type(form.podium, 'right')
    await pressCreate()
    expect(classStore.create).toHaveBeenCalledWith({ name: '三年级2班', rowCount: 5, colCount: 6, layoutMode: 'group', podiumSide: 'right' })
    expect(toasts.toastSuccess).toHaveBeenCalledWith('班级创建成功')
    form = await openCreateDialog()
    expect([form.name.value, form.rows.value, form.cols.value, form.layout.value, form.podium.value]).toEqual(['', '7', '8', 'grid', 'top'])
  })

  it('keeps the dialog and the form as typed when the store refuses', async () => {
    classStore.create.mockImplementation(async () => {
      classStore.error = '创建班级失败'
      return null
    })
    await mountHome()
    const form = await openCreateDialog()
    await type(form.name, '四班')
    await type(form.rows, '16')
    await pressCreate()
    expect(classStore.create).toHaveBeenCalledWith(expect.objectContaining({ rowCount: 16 }))
    expect(dialog()).not.toBeNull()
    expect([form.name.value, form.rows.value]).toEqual(['四班', '16'])
    expect(wrapper!.find('[role="alert"]').text()).toBe('创建班级失败')
    expect(toasts.toastSuccess).not.toHaveBeenCalled()
  })

  it('keeps what was typed when the dialog is cancelled', async () => {
    await mountHome()
    let form = await openCreateDialog()
    await type(form.name, '五班')
    byRole('button', '取消', dialog()!)!.click()
    await flushPromises()
    form = await openCreateDialog()
    expect(form.name.value).toBe('五班')
  })

  it('refuses a fractional size before it reaches the store', async () => {
    await mountHome()
    const form = await openCreateDialog()
    await type(form.name, '六班')
    await type(form.cols, '7.5')
    await pressCreate()
    expect(classStore.create).not.toHaveBeenCalled()
    expect(toasts.toastError).toHaveBeenCalledWith({ message: '行数和列数必须是整数' })
    expect(dialog()).not.toBeNull()
  })
})

describe('deleting a class', () => {
  it('asks first from the card button without opening the class, then deletes', async () => {
    classStore.classes = [makeClass(4, { name: '一班' })]
    await mountHome()
    await wrapper!.find('button[aria-label="删除班级"]').trigger('click')
    await flushPromises()
    expect(router.currentRoute.value.name).toBe('home')
    expect(dialog()?.textContent).toContain('该操作会同步删除班级下的学生名单、打散规则与全部排座记录，且不可恢复。确认删除？')

    byRole('button', '删除', dialog()!)!.click()
    await flushPromises()
    expect(classStore.remove).toHaveBeenCalledWith(4)
    expect(toasts.toastSuccess).toHaveBeenCalledWith('班级已删除')
  })

  it('closes the dialog without a notice when deleting fails', async () => {
    classStore.classes = [makeClass(4)]
    classStore.remove.mockResolvedValue(false)
    await mountHome()
    await wrapper!.find('button[aria-label="删除班级"]').trigger('click')
    await flushPromises()
    byRole('button', '删除', dialog()!)!.click()
    await flushPromises()
    expect(toasts.toastSuccess).not.toHaveBeenCalled()
    expect(dialog()).toBeNull()
  })
})
