// The settings page as a teacher sees it: the backup and restore buttons,
// the restore confirmation, and the notices.
import type { Locator, Page } from 'playwright-core'
import { waitForSettledDialog } from '../testing/dialogs'

export class SettingsPageObject {
  constructor(readonly page: Page) {}

  get heading(): Locator {
    return this.page.getByRole('heading', { name: '设置', exact: true })
  }
  get backupButton(): Locator {
    return this.page.getByRole('button', { name: /备份数据|备份中…/ })
  }
  get restoreButton(): Locator {
    return this.page.getByRole('button', { name: /从备份还原|还原中…/ })
  }
  get confirmation(): Locator {
    return this.page.getByRole('dialog', { name: '确认还原' })
  }
  notice(text: string): Locator {
    return this.page.locator('[data-sonner-toast]').filter({ hasText: text })
  }

  async open(): Promise<void> {
    await this.page.getByRole('navigation').getByRole('button', { name: '设置' }).click()
    await this.heading.waitFor()
  }

  async waitForConfirmation(): Promise<void> {
    await waitForSettledDialog(this.confirmation)
  }

  async confirmRestore(): Promise<void> {
    await this.waitForConfirmation()
    await this.confirmation.getByRole('button', { name: '确认覆盖还原' }).click()
    await this.confirmation.waitFor({ state: 'detached' })
  }
}
