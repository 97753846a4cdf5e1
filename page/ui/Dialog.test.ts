// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import { mount, type VueWrapper } from '@vue/test-utils'
import Dialog from './Dialog.vue'

let wrapper: VueWrapper | undefined
// Real transitions, so the scrim and panel are the elements a teacher clicks.
const global = { stubs: { transition: false } }

function mountDialog(slots: Record<string, string> = { default: '<p>正文</p>' }) {
  wrapper = mount(Dialog, { props: { open: true, title: '新建班级' }, slots, attachTo: document.body, global })
  return wrapper
}

const query = (selector: string) => document.body.querySelector<HTMLElement>(selector)
const scrim = () => query('[role="dialog"]')!.parentElement!

// A mouse press as the browser reports it: the click goes to the nearest
// element that holds both the place of the press and that of the release.
function press(down: HTMLElement, up: HTMLElement) {
  down.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))
  up.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }))
  let common: HTMLElement = down
  while (!common.contains(up)) common = common.parentElement!
  common.dispatchEvent(new MouseEvent('click', { bubbles: true }))
}

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
})

describe('Dialog', () => {
  it('is a labelled modal above everything, drawn at the end of the body', () => {
    mountDialog()
    const panel = query('[role="dialog"]')!
    expect(panel.getAttribute('aria-modal')).toBe('true')
    expect(document.getElementById(panel.getAttribute('aria-labelledby')!)?.textContent).toBe('新建班级')
    expect(panel.closest('.z-50')?.parentElement).toBe(document.body)
    expect(panel.className).toContain('w-[420px]')
  })

  it('takes its width from widthClass when given', () => {
    wrapper = mount(Dialog, { props: { open: true, title: 't', widthClass: 'w-[560px]' }, attachTo: document.body, global })
    expect(query('[role="dialog"]')!.className).toContain('w-[560px]')
    expect(query('[role="dialog"]')!.className).not.toContain('w-[420px]')
  })

  it('closes only for the scrim itself and the "×" button', async () => {
    const dialog = mountDialog({ default: '<p id="body-text">正文</p>', footer: '<button id="ok">确定</button>' })
    query('#body-text')!.click()
    query('[role="dialog"]')!.click()
    query('#ok')!.click()
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    query('[role="dialog"]')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    expect(dialog.emitted('close')).toBeUndefined()

    press(scrim(), scrim())
    expect(dialog.emitted('close')).toHaveLength(1)
    query('button[aria-label="关闭"]')!.click()
    expect(dialog.emitted('close')).toHaveLength(2)
    // The parent owns `open`: asking to close hides nothing by itself.
    await dialog.vm.$nextTick()
    expect(query('[role="dialog"]')).not.toBeNull()
  })

  it.each([
    { pressed: 'the name field', released: 'the scrim', closes: false },
    { pressed: 'the scrim', released: 'the name field', closes: false },
    { pressed: 'the scrim', released: 'the scrim', closes: true },
  ])('pressed on $pressed and let go on $released: closes $closes', ({ pressed, released, closes }) => {
    const dialog = mountDialog({ default: '<input id="name" value="三年级2班">' })
    const at = (place: string) => (place === 'the scrim' ? scrim() : query('#name')!)
    press(at(pressed), at(released))
    expect(dialog.emitted('close')?.length ?? 0).toBe(closes ? 1 : 0)
  })

  it('draws a footer row only when the footer slot is given', () => {
    mountDialog()
    expect(query('[role="dialog"] footer')).toBeNull()
    wrapper!.unmount()
    mountDialog({ default: '<p>正文</p>', footer: '<button>取消</button>' })
    expect(query('[role="dialog"] footer')?.textContent).toContain('取消')
  })

  it('shows nothing while closed', () => {
    wrapper = mount(Dialog, { props: { open: false, title: 't' }, attachTo: document.body, global })
    expect(query('[role="dialog"]')).toBeNull()
  })
})

describe('Dialog focus', () => {
  it.each([
    { content: 'a field and buttons', body: '<button id="pick">选择</button><input id="first"><input>', footer: '<button>取消</button>', focused: '#first' },
    { content: 'a disabled field first', body: '<input disabled><select id="first"><option>a</option></select>', footer: '', focused: '#first' },
    { content: 'only text', body: '<p>确认删除？</p>', footer: '<button id="first">取消</button><button>删除</button>', focused: '#first' },
    { content: 'a disabled button first', body: '<p>正文</p>', footer: '<button disabled>取消</button><button id="first">删除</button>', focused: '#first' },
    { content: 'nothing to press', body: '<p>正文</p>', footer: '', focused: 'button[aria-label="关闭"]' },
  ])('opening with $content puts focus on $focused', async ({ body, footer, focused }) => {
    mountDialog(footer ? { default: body, footer } : { default: body })
    await nextTick()
    expect(document.activeElement).toBe(query(`[role="dialog"] ${focused}`))
  })

  // A page with the button that opens the dialog, as the pages have it.
  function mountPage() {
    const open = ref(false)
    const shown = ref(true)
    const Page = defineComponent(() => () => [
      h('button', { id: 'opener', onClick: () => (open.value = true) }, '新建班级'),
      h('button', { id: 'elsewhere' }, '设置'),
      shown.value ? h(Dialog, { open: open.value, title: '新建班级' }, { default: () => h('input', { id: 'name' }) }) : null,
    ])
    wrapper = mount(Page, { attachTo: document.body, global })
    return { open, shown, opener: query('#opener')! }
  }

  it('gives focus back to what opened it when it closes or goes away', async () => {
    const { open, shown, opener } = mountPage()
    opener.focus()
    opener.click()
    await nextTick()
    expect(document.activeElement).toBe(query('#name'))
    open.value = false
    await nextTick()
    expect(document.activeElement).toBe(opener)

    opener.click()
    await nextTick()
    shown.value = false
    await nextTick()
    expect(document.activeElement).toBe(opener)
  })

  it('leaves focus where the teacher put it outside the dialog, and where the opener is gone', async () => {
    const { open, opener } = mountPage()
    opener.focus()
    opener.click()
    await nextTick()
    // Focus is not trapped: it may go back to the page behind.
    query('#elsewhere')!.focus()
    open.value = false
    await nextTick()
    expect(document.activeElement).toBe(query('#elsewhere'))

    opener.focus()
    opener.click()
    await nextTick()
    opener.remove()
    open.value = false
    await nextTick()
    expect(document.activeElement).not.toBe(opener)
  })
})
