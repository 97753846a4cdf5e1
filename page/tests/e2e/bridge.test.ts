// The host's bridge and the served policy as the page meets them in a real browser.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { forgetDialogs, recordedDialogs } from '../testing/scriptedDialogs'
import { startTestHost, type RunningTestHost } from '../testing/testHost'

let host: RunningTestHost
let browser: BrowserSession
const violations: string[] = []

beforeAll(async () => {
  host = await startTestHost()
  browser = await openBrowser()
  await browser.page.exposeFunction('reportViolation', (text: string) => violations.push(text))
  await browser.page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      ;(window as unknown as { reportViolation(text: string): void }).reportViolation(
        `${event.violatedDirective} ${event.blockedURI}`,
      )
    })
  })
  await browser.page.goto(`${host.origin}/`)
  await browser.page.waitForFunction(() => globalThis.__QUILLANE_IPC__ !== undefined)
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
})

describe('the bridge in the served page', () => {
  it('runs under the policy without a violation and cannot be replaced', async () => {
    expect(violations).toEqual([])
    const replaced = await browser.page.evaluate(() => {
      try {
        ;(globalThis as { __QUILLANE_IPC__?: unknown }).__QUILLANE_IPC__ = undefined
      } catch {
        // strict code throws; either way the transport stays
      }
      return globalThis.__QUILLANE_IPC__ === undefined
    })
    expect(replaced).toBe(false)
  })

  it('answers JSON values and rejects with the failure text itself', async () => {
    const answers = await browser.page.evaluate(async () => {
      const ipc = globalThis.__QUILLANE_IPC__!
      const loaded = await ipc.invoke('plugin:sql|load', { db: 'sqlite:seating.db' }, {})
      const rows = await ipc.invoke(
        'plugin:sql|select',
        { db: 'sqlite:seating.db', query: 'SELECT COUNT(*) AS cnt FROM classes WHERE id = $1', values: [5] },
        {},
      )
      const failure = await ipc.invoke('plugin:sql|select', { db: 'sqlite:nothing.db', query: 'SELECT 1', values: [] }, {}).then(
        () => 'resolved',
        (error: unknown) => ({ text: error, isError: error instanceof Error, kind: typeof error }),
      )
      return { loaded, rows, failure }
    })
    expect(answers.loaded).toBe('sqlite:seating.db')
    expect(answers.rows).toEqual([{ cnt: 0 }])
    expect(answers.failure).toEqual({ text: 'database sqlite:nothing.db not loaded', isError: false, kind: 'string' })
  })
})

describe('the served policy', () => {
  it('refuses scripts from elsewhere, and allows data: images and inline styles', async () => {
    const seen = await browser.page.evaluate(async () => {
      const outside = document.createElement('script')
      outside.src = 'http://127.0.0.2:9/x.js'
      const blocked = new Promise<boolean>((resolve) => {
        outside.onerror = () => resolve(true)
        outside.onload = () => resolve(false)
      })
      document.head.append(outside)
      const image = new Image()
      const shown = new Promise<boolean>((resolve) => {
        image.onload = () => resolve(true)
        image.onerror = () => resolve(false)
      })
      image.src = 'data:image/gif;base64,R0lGODlhAQABAAAAACwAAAAAAQABAAA='
      const box = document.createElement('div')
      box.setAttribute('style', 'width: 37px')
      document.body.append(box)
      return { blocked: await blocked, shown: await shown, width: box.getBoundingClientRect().width }
    })
    expect(seen).toEqual({ blocked: true, shown: true, width: 37 })
    expect(violations.some((text) => text.startsWith('script-src'))).toBe(true)
  })
})

describe('the injected page scripts', () => {
  it('open external links that would open a new window through the opener, and leave the rest to the webview', async () => {
    const page = browser.page
    // Runs after the link handler, so links it leaves alone do not navigate away during the test.
    await page.evaluate(() => {
      for (const type of ['click', 'auxclick']) window.addEventListener(type, (event) => event.preventDefault())
    })
    const cases: Array<{ name: string; href: string; target?: string; click?: Parameters<typeof page.click>[1]; opened: boolean }> = [
      { name: '_blank https link', href: 'https://example.org/help', target: '_blank', opened: true },
      { name: 'ctrl-click on a plain mailto link', href: 'mailto:teacher@example.org', click: { modifiers: ['Control'] }, opened: true },
      { name: 'shift-click on a plain tel link', href: 'tel:10086', click: { modifiers: ['Shift'] }, opened: true },
      { name: 'plain click without a target', href: 'https://example.org/plain', opened: false },
      { name: 'alt held', href: 'https://example.org/alt', target: '_blank', click: { modifiers: ['Alt'] }, opened: false },
      { name: 'middle button', href: 'https://example.org/middle', target: '_blank', click: { button: 'middle' }, opened: false },
      { name: 'another scheme', href: 'ftp://example.org/roster.xlsx', target: '_blank', opened: false },
    ]
    const clickLink = async (link: { href: string; target?: string }, click?: Parameters<typeof page.click>[1]) => {
      await page.evaluate(({ href, target }) => {
        document.querySelector('#probe-link')?.remove()
        const anchor = document.createElement('a')
        anchor.id = 'probe-link'
        anchor.href = href
        if (target) anchor.target = target
        anchor.textContent = 'probe'
        anchor.style.cssText = 'position:fixed;top:0;left:0;z-index:99999;padding:8px;background:#fff'
        document.body.append(anchor)
      }, link)
      await page.click('#probe-link', click)
    }
    const openedText = async () => JSON.stringify((await recordedDialogs(host)).opened)
    // A link the handler leaves alone sends nothing, which no wait can see; so
    // a link it does open is clicked after it, and once that one is recorded,
    // anything sent before it is too.
    const sentinel = { href: 'https://example.org/sentinel', target: '_blank' }
    for (const c of cases) {
      await forgetDialogs(host)
      await clickLink(c, c.click)
      if (!c.opened) await clickLink(sentinel)
      await expect.poll(openedText, { message: c.name }).toContain(c.opened ? c.href : sentinel.href)
      const { opened } = await recordedDialogs(host)
      expect(opened, c.name).toHaveLength(1)
    }
    expect(browser.context.pages()).toHaveLength(1)
    expect(page.url().startsWith(host.origin)).toBe(true)
  })

  it('send alert to the host without waiting, and make confirm a promise', async () => {
    await forgetDialogs(host)
    const seen = await browser.page.evaluate(async () => {
      const alerted = window.alert('备份完成')
      const confirmed = window.confirm('确定删除？') as unknown
      const isPromise = confirmed instanceof Promise
      const outcome = await (confirmed as Promise<unknown>).then(
        (value) => ({ value }),
        (error: unknown) => ({ error }),
      )
      return { alerted: alerted === undefined, isPromise, outcome }
    })
    expect(seen.alerted).toBe(true)
    expect(seen.isPromise).toBe(true)
    // The permission set grants no confirm command: the promise rejects with the refusal text.
    expect(seen.outcome).toEqual({ error: 'Command plugin:dialog|confirm not allowed by ACL' })
    await expect.poll(async () => JSON.stringify((await recordedDialogs(host)).messages)).toContain('备份完成')
  })
})
