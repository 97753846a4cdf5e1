// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createMemoryHistory } from 'vue-router'
import App from './App.vue'
import { createAppRouter } from './router'
import { stubStores, type StubbedClassStore } from './testing/stubbedStores'
import { byRole } from '../ui/testing/byRole'

let classStore: StubbedClassStore
// The frame is under test here, not the class workspace behind the route.
vi.mock('../workspace/ClassDetailPage.vue', () => ({ default: { render: () => null } }))

beforeEach(() => {
  ;({ classStore } = stubStores())
})

async function mountAt(path: string) {
  const router = createAppRouter(createMemoryHistory())
  await router.push(path)
  const wrapper = mount(App, { global: { plugins: [router] } })
  await flushPromises()
  return { wrapper, router }
}

function activeEntries(wrapper: Awaited<ReturnType<typeof mountAt>>['wrapper']) {
  return wrapper.findAll('nav button[aria-current="page"]').map((b) => b.text())
}

describe('side bar', () => {
  it('lists home, records and settings in order', async () => {
    const { wrapper } = await mountAt('/')
    expect(wrapper.findAll('nav button').map((b) => b.text())).toEqual(['首页', '记录', '设置'])
  })

  it.each([
    { path: '/', active: ['首页'] },
    { path: '/records', active: ['记录'] },
    { path: '/settings', active: ['设置'] },
    { path: '/class/3', active: [] },
    { path: '/class/3?recordId=8', active: [] },
    { path: '/no-such-page', active: [] },
  ])('on $path lights $active', async ({ path, active }) => {
    const { wrapper } = await mountAt(path)
    expect(activeEntries(wrapper)).toEqual(active)
  })

  it('navigates by a click and leaves the class workspace without asking', async () => {
    const { wrapper, router } = await mountAt('/class/3')
    byRole('button', '记录', wrapper.element)!.click()
    await flushPromises()
    expect(router.currentRoute.value.name).toBe('records')
    expect(activeEntries(wrapper)).toEqual(['记录'])
  })

  it('does not rebuild the home page when "首页" is clicked on it', async () => {
    const { wrapper, router } = await mountAt('/')
    expect(classStore.refresh).toHaveBeenCalledTimes(1)
    byRole('button', '首页', wrapper.element)!.click()
    await flushPromises()
    expect(classStore.refresh).toHaveBeenCalledTimes(1)
    expect(router.currentRoute.value.fullPath).toBe('/')
  })

  it('keeps the home page while away, reading the classes again and with no dialog up on return', async () => {
    const { wrapper, router } = await mountAt('/')
    const heading = wrapper.find('main h1').element
    await wrapper.findAll('main button').find((button) => button.text() === '新建班级')!.trigger('click')
    expect(document.querySelector('[role="dialog"]')?.textContent).toContain('新建班级')
    await router.push('/records')
    await flushPromises()
    expect(wrapper.find('main h1').text()).toBe('排座记录')
    const readBefore = classStore.refresh.mock.calls.length
    await router.push('/')
    await flushPromises()
    expect(wrapper.find('main h1').element).toBe(heading)
    expect(classStore.refresh).toHaveBeenCalledTimes(readBefore + 1)
    expect(document.querySelector('[role="dialog"]')).toBeNull()
    wrapper.unmount()
  })

  it('shows nothing in the main area for a path without a route', async () => {
    const { wrapper } = await mountAt('/no-such-page')
    expect(wrapper.find('main').text()).toBe('')
  })
})
