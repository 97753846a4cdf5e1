// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import ConfirmDialog from './ConfirmDialog.vue'

let wrapper: VueWrapper | undefined
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
})

function mountConfirm(props: Record<string, unknown> = {}) {
  wrapper = mount(ConfirmDialog, {
    props: { open: true, title: '删除记录', message: '确认删除？', confirmText: '删除', tone: 'danger', ...props },
    attachTo: document.body,
  })
  return wrapper
}

const buttons = () => [...document.body.querySelectorAll<HTMLButtonElement>('footer button')]
const button = (text: string) => buttons().find((each) => each.textContent!.trim() === text)!

describe('ConfirmDialog', () => {
  it('asks with its text and answers confirm or close', async () => {
    const dialog = mountConfirm()
    expect(document.body.querySelector('[role="dialog"] p')!.textContent).toBe('确认删除？')
    expect(buttons().map((each) => [each.textContent!.trim(), each.className])).toEqual([
      ['取消', 'btn-secondary'],
      ['删除', 'btn-danger'],
    ])
    button('删除').click()
    button('取消').click()
    expect(dialog.emitted()).toMatchObject({ confirm: [[]], close: [[]] })
  })

  it('gives the cancel button its own answer when one is bound, and × still closes', async () => {
    const onCancel = vi.fn()
    const dialog = mountConfirm({ cancelText: '不保存', onCancel })
    button('不保存').click()
    expect(onCancel).toHaveBeenCalledTimes(1)
    expect(dialog.emitted('close')).toBeUndefined()
    document.body.querySelector<HTMLButtonElement>('[aria-label="关闭"]')!.click()
    expect(dialog.emitted('close')).toHaveLength(1)
  })

  it('rests both buttons while busy and says so on the confirming one', () => {
    mountConfirm({ busy: true, busyText: '删除中…' })
    expect(buttons().map((each) => [each.textContent!.trim(), each.disabled])).toEqual([
      ['取消', true],
      ['删除中…', true],
    ])
    expect(button('删除中…').querySelector('svg.animate-spin')).not.toBeNull()
  })
})
