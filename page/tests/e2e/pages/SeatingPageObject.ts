// The class page's seating tab as a teacher sees it: the control row, the
// banner, the seats of both layouts, the rule drawer, the dialogs, the notices.
import type { Locator, Page } from 'playwright-core'

export class SeatingPageObject {
  constructor(readonly page: Page) {}

  async open(origin: string, classId: number): Promise<void> {
    await this.page.goto(`${origin}/#/class/${classId}`)
    await this.tab('排座表').click()
    await this.page.getByRole('button', { name: '智能排座' }).or(this.page.getByRole('button', { name: '生成小组座位' })).waitFor()
  }

  tab(label: '名单' | '排座表' | '分组'): Locator {
    return this.page.getByRole('tab', { name: label })
  }
  button(name: string): Locator {
    return this.page.getByRole('button', { name, exact: true })
  }
  get banner(): Locator {
    return this.page.getByTestId('report-banner')
  }
  get drawer(): Locator {
    return this.page.getByRole('dialog', { name: '排座规则' })
  }
  seat(row: number, col: number): Locator {
    return this.page.locator(`[data-seat="${row},${col}"]`)
  }

  /** Presses a button of the control row. */
  async press(name: string): Promise<void> {
    await this.button(name).click()
  }

  async chooseLayout(label: '秧田式' | '小组式'): Promise<void> {
    await this.press(label)
  }

  /** Waits for a notice with exactly this text. */
  async notice(text: string): Promise<void> {
    await this.page.locator('[data-sonner-toast]').filter({ hasText: text }).first().waitFor()
  }

  async generate(): Promise<void> {
    const grid = this.button('智能排座')
    if (await grid.count()) {
      await this.press('智能排座')
      await this.notice('已生成座位表')
    } else {
      await this.press('生成小组座位')
    }
  }

  async bannerLines(): Promise<string[]> {
    return (await this.banner.locator('p').allTextContents()).map((line) => line.trim())
  }

  /** Waits until no tab or seat is fading, so what is read is what stays on screen. */
  async settled(): Promise<void> {
    await this.page.waitForFunction(
      () => document.querySelector('[class*="-enter-active"], [class*="-leave-active"]') === null,
    )
  }

  /** Every drawn seat as "row,col" → what it shows (the badge of an area corner included). */
  async seats(): Promise<Record<string, string>> {
    await this.settled()
    return this.page.locator('[data-seat]').evaluateAll((cells) =>
      Object.fromEntries(cells.map((cell) => [cell.getAttribute('data-seat')!, (cell.textContent ?? '').trim()])),
    )
  }

  async swap(first: [number, number], second: [number, number]): Promise<void> {
    await this.seat(...first).click()
    await this.page.locator(`[data-seat="${first.join(',')}"][aria-pressed="true"]`).waitFor()
    await this.seat(...second).click()
    await this.page.mouse.move(4, (this.page.viewportSize()?.height ?? 800) - 4)
  }

  async saveAs(name: string): Promise<void> {
    await this.press('保存记录')
    await this.nameDialog.waitFor()
    await this.nameDialog.getByRole('textbox').fill(name)
    await this.nameDialog.getByRole('button', { name: '保存' }).click()
    await this.nameDialog.waitFor({ state: 'detached' })
  }

  get nameDialog(): Locator {
    return this.modal('排座名称（留空使用自动命名）')
  }
  get saveModeDialog(): Locator {
    return this.modal('当前排座基于历史记录调整而来，请选择保存方式。')
  }
  get unsavedDialog(): Locator {
    return this.modal('是否保存当前排座信息？离开后排座结果将丢失。')
  }
  modal(text: string): Locator {
    return this.page.locator('[role="dialog"][aria-modal="true"]').filter({ hasText: text })
  }

  async openRules(): Promise<void> {
    await this.press('规则')
    await this.drawer.waitFor()
  }

  async chooseInDrawer(label: '学生 A' | '学生 B' | '选择学生', name: string): Promise<void> {
    await this.drawer.getByLabel(label, { exact: true }).selectOption({ label: name })
  }

  async exclusionRows(): Promise<string[]> {
    return (await this.drawer.getByTestId('exclusion-row').allTextContents()).map((row) => row.replace('移除', '').trim())
  }
  async isolatedChips(): Promise<string[]> {
    return (await this.drawer.getByTestId('isolated-chip').allTextContents()).map((chip) => chip.trim())
  }
}
