// The host's bridge and the served policy as the page meets them in a real browser.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { openBrowser, type BrowserSession } from './support/browser'
import { startTestHost, type RunningTestHost } from './support/testHost'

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
