// The page's look in a real browser: theme tokens, the fonts it carries,
// no text selection, and the reduced-motion and reduced-transparency rules.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { CDPSession, Page } from 'playwright-core'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { HomePageObject } from './pages/HomePageObject'

let host: RunningTestHost
let browser: BrowserSession
let page: Page
let cdp: CDPSession

beforeAll(async () => {
  host = await startTestHost()
  browser = await openBrowser()
  page = browser.page
  cdp = await browser.context.newCDPSession(page)
  await page.goto(host.origin)
  await new HomePageObject(page).emptyState.waitFor()
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
})

async function emulate(features: { name: string; value: string }[]) {
  await cdp.send('Emulation.setEmulatedMedia', { features })
}

// Puts a probe element into the page and answers its computed style.
function styleOf(markup: string, property: string): Promise<string> {
  return page.evaluate(
    ([html, prop]) => {
      const holder = document.createElement('div')
      holder.innerHTML = html
      document.body.append(holder)
      const value = getComputedStyle(holder.firstElementChild!).getPropertyValue(prop)
      holder.remove()
      return value
    },
    [markup, property] as const,
  )
}

describe('theme', () => {
  it('draws neutral-700 and neutral-800 in the same brown', async () => {
    const [n700, n800] = await page.evaluate(() => {
      const root = getComputedStyle(document.documentElement)
      return [root.getPropertyValue('--color-neutral-700'), root.getPropertyValue('--color-neutral-800')]
    })
    expect(n700.trim()).toBe('#725d42')
    expect(n800.trim()).toBe(n700.trim())
    expect(await styleOf('<span class="text-neutral-800">x</span>', 'color')).toBe('rgb(114, 93, 66)')
  })

  it('keeps disabled buttons off their ledge, except the soft shadow of the secondary one', async () => {
    expect(await styleOf('<button class="btn-primary" disabled>x</button>', 'box-shadow')).toBe('none')
    expect(await styleOf('<button class="btn-danger" disabled>x</button>', 'box-shadow')).toBe('none')
    expect(await styleOf('<button class="btn-secondary" disabled>x</button>', 'box-shadow')).not.toBe('none')
    expect(await styleOf('<button class="btn-primary">x</button>', 'box-shadow')).toContain('0px 4px 0px 0px')
  })
})

describe('fonts', () => {
  it('carries the two families in their slices and loads the Chinese face it draws with', async () => {
    const faces = await page.evaluate(async () => {
      await document.fonts.ready
      const all = [...document.fonts]
      return {
        noto: all.filter((f) => f.family.replace(/"/g, '') === 'Noto Sans SC').length,
        nunito: all.filter((f) => f.family.replace(/"/g, '') === 'Nunito').length,
        notoLoaded: all.some((f) => f.family.replace(/"/g, '') === 'Noto Sans SC' && f.status === 'loaded'),
        swap: all.every((f) => f.display === 'swap'),
      }
    })
    expect(faces).toEqual({ noto: 303, nunito: 20, notoLoaded: true, swap: true })
  })
})

describe('text selection', () => {
  it('selects nothing by dragging or triple-clicking, in the page and in dialogs, while inputs still type', async () => {
    await page.getByText('还没有班级').click({ clickCount: 3 })
    expect(await page.evaluate(() => getSelection()?.toString())).toBe('')

    const home = new HomePageObject(page)
    await home.openCreateDialog()
    const caption = home.dialog.getByText('讲台方位')
    const box = (await caption.boundingBox())!
    await page.mouse.move(box.x - 2, box.y + 2)
    await page.mouse.down()
    await page.mouse.move(box.x + box.width + 40, box.y + box.height + 30)
    await page.mouse.up()
    expect(await page.evaluate(() => getSelection()?.toString())).toBe('')

    await home.dialog.getByLabel('班级名称').fill('七班')
    expect(await home.dialog.getByLabel('班级名称').inputValue()).toBe('七班')
    await home.closeDialogWith('取消')
  })
})

describe('system preferences', () => {
  it('with reduced motion: no spinning, transforms at once, fades kept', async () => {
    await emulate([{ name: 'prefers-reduced-motion', value: 'reduce' }])
    expect(await styleOf('<span class="animate-spin">x</span>', 'animation-name')).toBe('none')
    const pressable = await styleOf('<button class="pressable">x</button>', 'transition-property')
    expect(pressable).not.toContain('transform')
    expect(pressable).toContain('opacity')

    // The dialog scrim still fades in; the panel is at full size at once.
    const home = new HomePageObject(page)
    await home.openCreateDialog()
    const state = await page.evaluate(() => {
      const panel = document.querySelector('[role="dialog"]')!
      return {
        panelTransition: getComputedStyle(panel).transitionProperty,
        scrimTransition: getComputedStyle(panel.parentElement!).transitionProperty,
      }
    })
    expect(state.panelTransition).not.toContain('transform')
    expect(state.scrimTransition).toContain('opacity')
    await home.closeDialogWith('关闭')

    await emulate([{ name: 'prefers-reduced-motion', value: 'no-preference' }])
    expect(await styleOf('<span class="animate-spin">x</span>', 'animation-name')).toBe('spin')
  })

  it('with reduced transparency: a solid side bar without blur', async () => {
    const aside = page.locator('aside')
    expect(await aside.evaluate((el) => getComputedStyle(el).backdropFilter)).toContain('blur(20px)')
    await emulate([{ name: 'prefers-reduced-transparency', value: 'reduce' }])
    const solid = await aside.evaluate((el) => ({
      filter: getComputedStyle(el).backdropFilter,
      background: getComputedStyle(el).backgroundColor,
    }))
    expect(solid).toEqual({ filter: 'none', background: 'rgb(247, 243, 223)' })
    await emulate([])
  })
})

describe('selects', () => {
  // Every select of the page is one of these two.
  it.each(['input', 'input input-sm'])('a select of class "%s" has its chevron .8rem from the right, clear of its text', async (classes) => {
    const drawn = await page.evaluate((names) => {
      const select = document.createElement('select')
      select.className = names
      select.innerHTML = '<option>性别均衡</option>'
      document.body.append(select)
      const style = getComputedStyle(select)
      const found = { padding: style.paddingRight, position: style.backgroundPositionX, size: style.backgroundSize }
      select.remove()
      return found
    }, classes)
    // The chevron sits `offset` from the right edge and is `size` wide; the
    // text ends where the right padding starts.
    const offset = Number(/^(?:right |calc\(100% - )([\d.]+)px\)?$/.exec(drawn.position)?.[1])
    const size = Number(/^([\d.]+)px/.exec(drawn.size)?.[1])
    expect({ offset, padding: drawn.padding }, drawn.position).toEqual({ offset: 12.8, padding: '36px' })
    expect(parseFloat(drawn.padding)).toBeGreaterThanOrEqual(offset + size + 4)
  })
})
