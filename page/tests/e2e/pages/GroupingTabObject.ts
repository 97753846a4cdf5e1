// The grouping tab of a class page as a teacher sees it: the options bar,
// the group cards and the notices.
import type { Locator, Page } from 'playwright-core'

export class GroupingTabObject {
  constructor(readonly page: Page) {}

  get tab(): Locator {
    return this.page.getByRole('tab', { name: '分组' })
  }
  get sizeInput(): Locator {
    return this.page.getByLabel('每组人数')
  }
  get generateButton(): Locator {
    return this.page.getByRole('button', { name: '生成分组' })
  }
  get saveButton(): Locator {
    return this.page.getByRole('button', { name: '保存记录' })
  }
  get exportButton(): Locator {
    return this.page.getByRole('button', { name: '导出 Excel' })
  }
  get unsavedTag(): Locator {
    return this.page.getByText('未保存', { exact: true })
  }
  get hint(): Locator {
    return this.page.getByText('设置每组人数与策略后，点击「生成分组」')
  }
  get cards(): Locator {
    return this.page.getByTestId('group-card')
  }
  option(label: string): Locator {
    return this.page.getByRole('radio', { name: label })
  }
  notice(text: string): Locator {
    return this.page.locator('[data-sonner-toast]').filter({ hasText: text })
  }

  async open(): Promise<void> {
    await this.tab.click()
    await this.generateButton.waitFor()
  }

  /** Each card's chips, first group first. */
  async groups(): Promise<string[][]> {
    return this.cards.evaluateAll((cards) =>
      cards.map((card) => [...card.querySelectorAll('[data-testid="group-chip"]')].map((chip) => chip.textContent!.trim())),
    )
  }

  async headCounts(): Promise<string[]> {
    return (await this.cards.locator('header span').allTextContents()).map((text) => text.trim())
  }
}
