// A teacher starts the program on a fresh data folder and keeps classes.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { waitForSettledDialog } from './testing/dialogs'
import { focused } from './testing/focus'
import { HomePageObject } from './pages/HomePageObject'

let host: RunningTestHost
let browser: BrowserSession
let home: HomePageObject
const outsideRequests: string[] = []
const pageErrors: string[] = []

beforeAll(async () => {
  host = await startTestHost()
  browser = await openBrowser()
  browser.page.on('request', (request) => {
    if (!request.url().startsWith(host.origin) && !request.url().startsWith('data:')) outsideRequests.push(request.url())
  })
  browser.page.on('pageerror', (error) => pageErrors.push(error.message))
  home = new HomePageObject(browser.page)
  await browser.page.goto(host.origin)
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
})

describe('keeping classes', () => {
  it('starts on the home page with no classes and "首页" lit', async () => {
    await home.emptyState.waitFor()
    expect(await home.heading.isVisible()).toBe(true)
    expect(await home.navEntry('首页').getAttribute('aria-current')).toBe('page')
    expect(await home.banner.count()).toBe(0)
  })

  it('creates a class that heads the list with the default room', async () => {
    await home.createClass({ name: '三年级1班' })
    await browser.page.getByText('班级创建成功').first().waitFor()
    await home.createClass({ name: '三年级2班' })
    await expect.poll(() => home.cards.count()).toBe(2)
    // Each card wears the decoration of its place, also for cards already shown.
    expect(await home.decorations()).toEqual(['student', 'book'])
    const first = home.cards.first()
    expect(await first.textContent()).toContain('三年级2班')
    expect(await first.textContent()).toContain('7 行 × 8 列 · 网格布局')
    expect(await first.textContent()).toContain('讲台方位：前')
    expect(await home.emptyState.count()).toBe(0)
  })

  it.each([
    { typed: { rows: '16' }, refusal: 'banner' },
    { typed: { cols: '0' }, refusal: 'banner' },
    { typed: { rows: '' }, refusal: 'banner' },
    { typed: { rows: '7.5' }, refusal: 'notice' },
  ])('refuses the room $typed and keeps the form as typed', async ({ typed, refusal }) => {
    await home.openCreateDialog()
    await home.fillCreateForm({ name: '超大班', rows: '7', cols: '8', ...typed })
    await home.pressCreate()
    if (refusal === 'banner') {
      await home.banner.waitFor()
      expect(await home.banner.textContent()).toContain('创建班级失败')
    } else {
      await browser.page.getByText('行数和列数必须是整数').first().waitFor()
    }
    expect(await home.dialog.isVisible()).toBe(true)
    expect(await home.dialog.getByLabel('班级名称').inputValue()).toBe('超大班')
    if (typed.rows !== undefined) expect(await home.dialog.getByLabel('行数').inputValue()).toBe(typed.rows)
    await home.closeDialogWith('取消')
    expect(await home.cards.count()).toBe(2)
  })

  it('keeps the dialog and the name when selecting it by dragging ends over the scrim', async () => {
    const page = browser.page
    await home.openCreateDialog()
    const name = home.dialog.getByLabel('班级名称')
    await name.fill('三年级3班')
    const field = (await name.boundingBox())!
    const panel = (await home.dialog.boundingBox())!
    const middle = field.y + field.height / 2
    await page.mouse.move(field.x + field.width - 4, middle)
    await page.mouse.down()
    await page.mouse.move(panel.x - 40, middle, { steps: 8 })
    await page.mouse.up()

    // A dialog that was asked to close would be fading out by now.
    await waitForSettledDialog(home.dialog)
    expect(await home.dialog.isVisible()).toBe(true)
    expect(await name.inputValue()).toBe('三年级3班')
    expect(await name.evaluate((input: HTMLInputElement) => input.selectionEnd! - input.selectionStart!)).toBeGreaterThan(0)
    await home.closeDialogWith('取消')
  })

  it('shows typed markup as text, never as HTML', async () => {
    // The cancelled form kept what was typed; a teacher corrects the rows.
    await home.createClass({ name: '<img src=x onerror="document.title=1">四班', rows: '6', podium: '左', layout: '小组布局' })
    const card = home.card('四班')
    expect(await card.textContent()).toContain('<img src=x onerror="document.title=1">四班')
    expect(await card.locator('img').count()).toBe(0)
    expect(await card.textContent()).toContain('小组布局')
    expect(await card.textContent()).toContain('讲台方位：左')
    expect(await home.decorations()).toEqual(['student', 'book', 'star'])
    // A successful create clears the earlier failure.
    expect(await home.banner.count()).toBe(0)
  })

  it('deletes a class only after the dialog, and keeps it on cancel', async () => {
    await home.askToDelete('三年级1班')
    await home.closeDialogWith('取消')
    expect(await home.card('三年级1班').count()).toBe(1)
    expect(browser.page.url()).toBe(`${host.origin}/#/`)

    await home.deleteClass('三年级1班')
    await expect.poll(() => home.card('三年级1班').count()).toBe(0)
    expect(await home.cards.count()).toBe(2)
  })

  it('opens a class from its card, with no side-bar entry lit', async () => {
    await home.card('三年级2班').click()
    await expect.poll(() => browser.page.url()).toMatch(/#\/class\/\d+$/)
    expect(await browser.page.locator('nav button[aria-current="page"]').count()).toBe(0)
    await home.navEntry('首页').click()
    await home.heading.waitFor()
  })

  it('keeps the create form while the page stays, and forgets it once the page is left', async () => {
    const page = browser.page
    const typed = { name: '三年级', rows: '5', cols: '8' }
    const fresh = { name: '', rows: '7', cols: '8' }
    await home.openCreateDialog()
    await home.fillCreateForm(typed)
    await home.closeDialogWith('取消')
    await home.openCreateDialog()
    expect(await home.formValues()).toEqual(typed)
    await home.closeDialogWith('取消')

    await home.navEntry('设置').click()
    await page.getByRole('heading', { name: '设置' }).waitFor()
    await home.navEntry('首页').click()
    await home.heading.waitFor()
    await home.openCreateDialog()
    expect(await home.formValues()).toEqual(fresh)

    // Left by a history step while the dialog is up.
    await home.fillCreateForm(typed)
    await page.goBack()
    await page.getByRole('heading', { name: '设置' }).waitFor()
    await home.dialog.waitFor({ state: 'detached' })
    await page.goForward()
    await home.heading.waitFor()
    expect(await home.dialog.count()).toBe(0)
    await home.openCreateDialog()
    expect(await home.formValues()).toEqual(fresh)
    await home.closeDialogWith('取消')
  })

  it('is worked by keyboard: dialogs take focus and give it back, cards open with Enter', async () => {
    const page = browser.page
    const create = page.getByRole('button', { name: '新建班级' })
    await create.focus()
    await page.keyboard.press('Enter')
    await waitForSettledDialog(home.dialog)
    await page.keyboard.type('键盘班')
    expect((await home.formValues()).name).toBe('键盘班')
    // Escape closes nothing, and focus may leave the dialog for the page behind.
    await page.keyboard.press('Escape')
    expect(await home.dialog.isVisible()).toBe(true)
    await page.keyboard.press('Shift+Tab')
    expect(await focused(page)).toEqual({ name: '关闭', inDialog: true })
    await page.keyboard.press('Shift+Tab')
    expect((await focused(page)).inDialog).toBe(false)
    await home.closeDialogWith('取消')
    expect(await focused(page)).toEqual({ name: '新建班级', inDialog: false })

    // Tab walks from the header into the cards: each card's name, then its delete button.
    const firstName = (await home.cards.first().getByRole('button').first().textContent())!.trim()
    await page.keyboard.press('Tab')
    expect(await focused(page)).toEqual({ name: firstName, inDialog: false })
    await page.keyboard.press('Tab')
    expect(await focused(page)).toEqual({ name: '删除班级', inDialog: false })
    await page.keyboard.press('Enter')
    await waitForSettledDialog(home.dialog)
    expect(await focused(page)).toEqual({ name: '取消', inDialog: true })
    await page.keyboard.press('Enter')
    await home.dialog.waitFor({ state: 'detached' })
    expect(await focused(page)).toEqual({ name: '删除班级', inDialog: false })
    expect(await home.card(firstName).count()).toBe(1)

    await page.keyboard.press('Shift+Tab')
    await page.keyboard.press('Enter')
    await expect.poll(() => page.url()).toMatch(/#\/class\/\d+$/)
    await home.navEntry('首页').click()
    await home.heading.waitFor()
  })

  it('made no request outside its own origin and raised no script error', () => {
    expect(outsideRequests).toEqual([])
    expect(pageErrors).toEqual([])
  })
})
