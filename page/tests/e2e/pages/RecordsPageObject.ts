// The records page as a teacher sees it: the class filter, the record rows,
// the delete dialog, the banner.
import type { Locator, Page } from 'playwright-core'
import { waitForSettledDialog } from '../testing/dialogs'

export class RecordsPageObject {
  constructor(readonly page: Page) {}

  get heading(): Locator {
    return this.page.getByRole('heading', { name: '排座记录' })
  }
  get banner(): Locator {
    return this.page.getByRole('alert')
  }
  get emptyText(): Locator {
    return this.page.getByText('暂无排座记录')
  }
  get rows(): Locator {
    return this.page.getByTestId('record-row')
  }
  get dialog(): Locator {
    return this.page.getByRole('dialog')
  }
  get classFilter(): Locator {
    return this.page.getByLabel('按班级筛选')
  }

  async open(): Promise<void> {
    await this.page.getByRole('navigation').getByRole('button', { name: '记录' }).click()
    await this.heading.waitFor()
  }

  row(name: string): Locator {
    return this.rows.filter({ hasText: name })
  }

  async rowNames(): Promise<string[]> {
    return (await this.rows.locator('.font-medium').allTextContents()).map((name) => name.trim())
  }

  async askToDelete(name: string): Promise<void> {
    await this.row(name).getByRole('button', { name: '删除记录' }).click()
    await waitForSettledDialog(this.dialog)
  }

  async closeDialogWith(label: '取消' | '关闭'): Promise<void> {
    await this.dialog.getByRole('button', { name: label }).click()
    await this.dialog.waitFor({ state: 'detached' })
  }
}
