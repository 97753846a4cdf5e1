// The notices and the controls beneath them: with three notices up and the
// pointer resting on them, as it does when a teacher reads one, every button
// of the seating and grouping tabs still takes its first press, and the
// notice's own 打开 opens what it names. Presses are the pointer's own: it
// travels to the middle of the button and clicks there once, on whatever lies
// on top, as a hand does.
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { addClass, execute, loadDatabase } from '../testing/hostSql'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { queueDialogAnswers, recordedDialogs } from '../testing/scriptedDialogs'
import { ClassPageObject } from './pages/ClassPageObject'

let host: RunningTestHost
let browser: BrowserSession
let page: Page
let classPage: ClassPageObject
let classId: number
let folder: string
const pageErrors: string[] = []

beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
  classId = await addClass(host, { name: '五年级2班' })
  for (let no = 1; no <= 12; no++) {
    await execute(host, 'INSERT INTO students (class_id, student_no, name, gender) VALUES ($1, $2, $3, $4)', [
      classId,
      String(no).padStart(2, '0'),
      `学生${no}`,
      no % 2 ? 'male' : 'female',
    ])
  }
  folder = mkdtempSync(join(tmpdir(), 'quillane-notices-'))
  browser = await openBrowser()
  page = browser.page
  page.on('pageerror', (error) => pageErrors.push(error.message))
  // Every notice the page shows, in order, however briefly it stays.
  await browser.context.addInitScript(() => {
    const shown: string[] = []
    Object.assign(window, { noticesShown: shown })
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (node instanceof HTMLElement && node.matches('[data-sonner-toast]')) shown.push(node.textContent ?? '')
        }
      }
    }).observe(document, { childList: true, subtree: true })
  })
  classPage = new ClassPageObject(page, host.origin)
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
  if (folder) rmSync(folder, { recursive: true, force: true })
})

const shownNotices = (text: string) =>
  page.evaluate((wanted) => (window as unknown as { noticesShown: string[] }).noticesShown.filter((shown) => shown.includes(wanted)).length, text)

const noticesUp = () => page.locator('[data-sonner-toast][data-visible="true"]:not([data-removed="true"])')

/** The notices have stopped moving: no transition runs on any of them. */
async function noticesStill(): Promise<void> {
  await page.waitForFunction(() =>
    [...document.querySelectorAll('[data-sonner-toast]')].every((notice) => notice.getAnimations({ subtree: true }).length === 0),
  )
}

/** The pointer crosses the notices from side to side and rests on the front one. */
async function restOnNotices(): Promise<void> {
  await noticesStill()
  const front = await page.evaluate(() => {
    const box = document.querySelector('[data-sonner-toast][data-front="true"]:not([data-removed="true"])')?.getBoundingClientRect()
    return box ? { x: box.x, y: box.y, width: box.width, height: box.height } : null
  })
  // The last one may have gone meanwhile.
  if (!front) return
  const y = front.y + front.height / 2
  await page.mouse.move(front.x - 30, y)
  await page.mouse.move(front.x + front.width + 30, y, { steps: 12 })
  await page.mouse.move(front.x + front.width / 2, y, { steps: 6 })
  await noticesStill()
}

/** The controls a teacher can press that a shown notice lies over. */
function coveredControls(): Promise<string[]> {
  return page.evaluate(() => {
    const notices = [...document.querySelectorAll<HTMLElement>('[data-sonner-toast]')]
      .filter((notice) => notice.dataset.visible === 'true' && notice.dataset.removed !== 'true')
      .map((notice) => notice.getBoundingClientRect())
    const controls = [
      ...document.querySelectorAll<HTMLElement>('main :is(button, input, select, a[href]), aside button, [role="dialog"] :is(button, input, select)'),
    ]
    return controls
      .filter((control) => {
        const box = control.getBoundingClientRect()
        if (box.width === 0 || box.height === 0) return false
        return notices.some((n) => n.left < box.right && box.left < n.right && n.top < box.bottom && box.top < n.bottom)
      })
      .map((control) => control.getAttribute('aria-label') || (control as HTMLInputElement).labels?.[0]?.textContent?.trim() || control.textContent?.trim() || control.tagName)
  })
}

/** One press of the pointer in the middle of the control, on whatever is on top there. */
async function pressOnce(control: Locator): Promise<void> {
  await control.waitFor()
  await noticesStill()
  const box = (await control.boundingBox())!
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 8 })
  await page.mouse.down()
  await page.mouse.up()
}

const button = (name: string, within: Page | Locator = page) => within.getByRole('button', { name, exact: true })

/**
 * A press and what it does: `watch` reads the page just before the press and
 * answers the wait for its effect, which also closes what the press opened.
 */
interface Step {
  press: string | Locator
  watch: () => Promise<() => Promise<unknown>>
}

const showsNotice = (press: string, text: string): Step => ({
  press,
  watch: async () => {
    const before = await shownNotices(text)
    return () => expect.poll(() => shownNotices(text), { message: `"${text}" after ${press}` }).toBeGreaterThan(before)
  },
})

const opensDialog = (press: string, title: string, closeWith: string): Step => ({
  press,
  watch: async () => async () => {
    const dialog = page.getByRole('dialog', { name: title })
    await dialog.waitFor()
    await button(closeWith, dialog).click()
    await dialog.waitFor({ state: 'detached' })
  },
})

const asksWhereToSave = (press: string): Step => ({
  press,
  watch: async () => {
    const before = (await recordedDialogs(host)).requests.length
    return () => expect.poll(async () => (await recordedDialogs(host)).requests.length, { message: `the save dialog after ${press}` }).toBeGreaterThan(before)
  },
})

const showsButton = (press: string, shown: string): Step => ({
  press,
  watch: async () => () => button(shown).waitFor(),
})

const opensExported = (notice: string, path: string): Step => ({
  press: page.locator('[data-sonner-toast]').filter({ hasText: notice }).getByRole('button', { name: '打开' }),
  watch: async () => () => expect.poll(async () => (await recordedDialogs(host)).opened).toContain(path),
})

/** Each press made as the pointer comes off the notices, where it rested. */
async function pressAll(steps: Step[]): Promise<void> {
  for (const step of steps) {
    const name = typeof step.press === 'string' ? step.press : '打开'
    const wait = await step.watch()
    await restOnNotices()
    expect(await coveredControls(), `the notices lie over these as ${name} is pressed`).toEqual([])
    await pressOnce(typeof step.press === 'string' ? button(step.press) : step.press)
    await wait()
  }
}

async function enterTab(width: number, tab: '排座表' | '分组'): Promise<void> {
  await page.setViewportSize({ width, height: 760 })
  await page.mouse.move(1, 759)
  await classPage.enter(classId)
  await classPage.tab(tab).click()
}

// The default window is 1120 wide; 1024 and 1366 are the common laptop screens.
describe.each([1024, 1120, 1366])('at %i wide, with three notices up and the pointer resting on them', (width) => {
  it('every button of the seating tab works at the first press, and 打开 opens the exported chart', async () => {
    const chart = join(folder, `座位表-${width}.xlsx`)
    await enterTab(width, '排座表')
    await queueDialogAnswers(host, { save: [chart] })
    const generate = showsNotice('智能排座', '已生成座位表')
    await pressAll([generate, generate, generate])
    expect(await noticesUp().count()).toBe(3)
    // Each press that shows no notice of its own comes after one that does,
    // so three stay up.
    await pressAll([
      opensDialog('规则', '排座规则', '关闭'),
      generate,
      opensDialog('保存记录', '保存排座记录', '取消'),
      generate,
      asksWhereToSave('导出 Excel'),
      opensExported('座位表已导出', chart),
      showsButton('小组式', '生成小组座位'),
      showsNotice('生成小组座位', '已生成小组式座位表'),
      showsButton('秧田式', '智能排座'),
    ])
    expect(pageErrors).toEqual([])
  })

  it('every button of the grouping tab works at the first press', async () => {
    await enterTab(width, '分组')
    await queueDialogAnswers(host, { save: [null] })
    const generate = showsNotice('生成分组', '已生成分组')
    await pressAll([generate, generate, generate])
    expect(await noticesUp().count()).toBe(3)
    await pressAll([showsNotice('保存记录', '已保存记录'), asksWhereToSave('导出 Excel')])
    expect(pageErrors).toEqual([])
  })
})
