// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { Toaster } from 'vue-sonner'
import { toastError, toastInfo, toastSuccess } from './notice'

let host: VueWrapper | undefined

async function mountHost() {
  host = mount(Toaster, { props: { richColors: true, duration: 4000, visibleToasts: 3 }, attachTo: document.body })
  await flushPromises()
}

const notices = () => [...document.body.querySelectorAll<HTMLElement>('[data-sonner-toast]')]

async function settle(ms = 50) {
  await new Promise((resolve) => setTimeout(resolve, ms))
  await flushPromises()
}

afterEach(() => {
  host?.unmount()
  host = undefined
})

describe('notices', () => {
  it('runs a success notice action once and then dismisses it', async () => {
    await mountHost()
    const onClick = vi.fn()
    toastSuccess('备份完成', { action: { label: '打开', onClick } })
    await settle()
    const notice = notices().find((n) => n.textContent?.includes('备份完成'))!
    expect(notice.dataset.type).toBe('success')
    const button = [...notice.querySelectorAll('button')].find((b) => b.textContent === '打开')!
    button.click()
    expect(onClick).toHaveBeenCalledTimes(1)
    await settle(400)
    expect(notices().some((n) => n.textContent?.includes('备份完成') && n.dataset.removed !== 'true')).toBe(false)
  })

  it('shows an error with the failure message and info without colouring', async () => {
    await mountHost()
    toastError({ message: '删除班级失败' })
    toastInfo('导出已取消')
    await settle()
    const byText = (text: string) => notices().find((n) => n.textContent?.includes(text))
    expect(byText('删除班级失败')?.dataset.type).toBe('error')
    expect(byText('导出已取消')?.dataset.type).toBe('default')
  })
})
