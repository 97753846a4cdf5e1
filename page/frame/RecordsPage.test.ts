// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createMemoryHistory, type Router } from 'vue-router'
import RecordsPage from './RecordsPage.vue'
import { createAppRouter } from './router'
import { makeClass, makeRecord } from '../data/testing/records'
import { stubStores, type StubbedClassStore, type StubbedRecordStore } from './testing/stubbedStores'
import { byRole } from '../ui/testing/byRole'

let classStore: StubbedClassStore
let recordStore: StubbedRecordStore
const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastInfo: vi.fn(), toastError: vi.fn() }))
vi.mock('../ui/notice', () => toasts)
// Only the route is followed here, not the class workspace behind it.
vi.mock('../workspace/ClassDetailPage.vue', () => ({ default: { render: () => null } }))

let wrapper: VueWrapper | undefined
let router: Router

beforeEach(async () => {
  ;({ classStore, recordStore } = stubStores())
  vi.clearAllMocks()
  router = createAppRouter(createMemoryHistory())
  await router.push('/records')
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
})

async function mountRecords() {
  wrapper = mount(RecordsPage, { attachTo: document.body, global: { plugins: [router] } })
  await flushPromises()
  return wrapper
}

const dialog = () => document.body.querySelector<HTMLElement>('[role="dialog"]')
const rows = () => wrapper!.findAll('[data-testid="record-row"]')
const rowNames = () => rows().map((row) => row.find('.font-medium').text())

async function chooseClass(id: number | null) {
  const select = wrapper!.find('select')
  const index = [...(select.element as HTMLSelectElement).options].findIndex((o) => o.text.trim() === (id === null ? '全部班级' : `班级${id}`))
  ;(select.element as HTMLSelectElement).selectedIndex = index
  await select.trigger('change')
  await flushPromises()
}

async function askToDelete(rowIndex: number) {
  await rows()[rowIndex].find('button[aria-label="删除记录"]').trigger('click')
  await flushPromises()
}

describe('loading the records page', () => {
  it('loads the classes first when none are held, then the records of every class', async () => {
    const order: string[] = []
    let classesLoaded!: () => void
    classStore.refresh.mockImplementation(() => {
      order.push('classes')
      return new Promise<void>((resolve) => (classesLoaded = resolve))
    })
    recordStore.refresh.mockImplementation(async () => void order.push('records'))
    await mountRecords()
    expect(order).toEqual(['classes'])
    classesLoaded()
    await flushPromises()
    expect(order).toEqual(['classes', 'records'])
    expect(recordStore.refresh.mock.calls[0]).toEqual([])
  })

  it('keeps the classes already held and still reloads the records on every visit', async () => {
    classStore.classes = [makeClass(1)]
    await mountRecords()
    wrapper!.unmount()
    await mountRecords()
    expect(classStore.refresh).not.toHaveBeenCalled()
    expect(recordStore.refresh).toHaveBeenCalledTimes(2)
  })

  it('writes each row as name, class name and Shanghai time, in the store order', async () => {
    classStore.classes = [makeClass(1, { name: '三年级1班' })]
    recordStore.records = [
      makeRecord(9, 1, { name: '期中后调整', createdAt: '2024-05-01T02:05:09.123Z' }),
      makeRecord(8, 7, { name: '开学排座', createdAt: '2024-04-30T16:30:00.000Z' }),
    ]
    await mountRecords()
    expect(rowNames()).toEqual(['期中后调整', '开学排座'])
    expect(rows()[0].text()).toContain('三年级1班 · 2024-05-01 10:05')
    // A class missing from the class store is named by its id.
    expect(rows()[1].text()).toContain('班级 7 · 2024-05-01 00:30')
  })

  it.each([
    { state: 'loading an empty list', loading: true, records: 0, error: null, shows: '加载中…', hides: '暂无排座记录' },
    { state: 'a failed first load', loading: false, records: 0, error: '查询排座记录失败', shows: '暂无排座记录', hides: '加载中…' },
    { state: 'a reload with rows listed', loading: true, records: 2, error: null, shows: '记录2', hides: '加载中…' },
  ])('on $state shows "$shows" and not "$hides"', async ({ loading, records, error, shows, hides }) => {
    recordStore.loading = loading
    recordStore.error = error
    recordStore.records = [2, 1].slice(0, records).map((id) => makeRecord(id, 1))
    await mountRecords()
    expect(wrapper!.text()).toContain(shows)
    expect(wrapper!.text()).not.toContain(hides)
    expect(wrapper!.find('[role="alert"]').exists()).toBe(error !== null)
    if (error) expect(wrapper!.find('[role="alert"]').text()).toBe(error)
  })

  it('shows a record name with markup as plain text', async () => {
    recordStore.records = [makeRecord(1, 1, { name: '<img src=x onerror=alert(1)>调整' })]
    await mountRecords()
    expect(rows()[0].find('img').exists()).toBe(false)
    expect(rows()[0].text()).toContain('<img src=x onerror=alert(1)>调整')
  })
})

describe('filtering by class', () => {
  beforeEach(() => {
    classStore.classes = [makeClass(2), makeClass(1), makeClass(3)]
    recordStore.records = [makeRecord(14, 1), makeRecord(13, 2), makeRecord(12, 1), makeRecord(11, 2)]
  })

  it('offers every class after "全部班级" and narrows the loaded list without a query', async () => {
    await mountRecords()
    const options = wrapper!.findAll('option').map((o) => o.text())
    expect(options).toEqual(['全部班级', '班级2', '班级1', '班级3'])
    await chooseClass(1)
    expect(rowNames()).toEqual(['记录14', '记录12'])
    await chooseClass(null)
    expect(rowNames()).toEqual(['记录14', '记录13', '记录12', '记录11'])
    expect(recordStore.refresh).toHaveBeenCalledTimes(1)
  })

  it('shows the empty text for a class without records', async () => {
    await mountRecords()
    await chooseClass(3)
    expect(rows()).toHaveLength(0)
    expect(wrapper!.text()).toContain('暂无排座记录')
  })

  it('starts at "全部班级" on every visit', async () => {
    await mountRecords()
    await chooseClass(2)
    wrapper!.unmount()
    await mountRecords()
    expect(rows()).toHaveLength(4)
  })

  it('opens a record in its own class with its id in the query, whatever the filter', async () => {
    await mountRecords()
    await chooseClass(2)
    byRole('button', rowNames()[1], rows()[1].element as HTMLElement)!.click()
    await flushPromises()
    expect(router.currentRoute.value.name).toBe('class-detail')
    expect(router.currentRoute.value.params.id).toBe('2')
    expect(router.currentRoute.value.query).toEqual({ recordId: '11' })
  })
})

describe('deleting a record', () => {
  beforeEach(() => {
    recordStore.records = [makeRecord(3, 1), makeRecord(2, 1), makeRecord(1, 1)]
  })

  it('asks from the row button without opening the record, then removes only that row', async () => {
    await mountRecords()
    await askToDelete(1)
    expect(router.currentRoute.value.name).toBe('records')
    expect(dialog()?.textContent).toContain('确认删除该排座记录？此操作不可恢复。')

    byRole('button', '删除', dialog()!)!.click()
    await flushPromises()
    expect(recordStore.remove).toHaveBeenCalledWith(2)
    expect(toasts.toastSuccess).toHaveBeenCalledWith('记录已删除')
    expect(dialog()).toBeNull()
    expect(rowNames()).toEqual(['记录3', '记录1'])
    expect(recordStore.refresh).toHaveBeenCalledTimes(1)
  })

  it('closes the dialog, keeps the row and shows the banner when deleting fails', async () => {
    recordStore.remove.mockImplementation(async () => {
      recordStore.error = '删除排座记录失败'
      return false
    })
    await mountRecords()
    await askToDelete(0)
    byRole('button', '删除', dialog()!)!.click()
    await flushPromises()
    expect(dialog()).toBeNull()
    expect(toasts.toastSuccess).not.toHaveBeenCalled()
    expect(wrapper!.find('[role="alert"]').text()).toBe('删除排座记录失败')
    expect(rowNames()).toEqual(['记录3', '记录2', '记录1'])
  })

  it('deletes nothing when the dialog is cancelled', async () => {
    await mountRecords()
    await askToDelete(0)
    byRole('button', '取消', dialog()!)!.click()
    await flushPromises()
    expect(dialog()).toBeNull()
    expect(recordStore.remove).not.toHaveBeenCalled()
    expect(rows()).toHaveLength(3)
  })
})
