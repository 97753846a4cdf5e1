// The home page as a teacher sees it: the class cards, the create and the
// delete dialogs, the banner.
import type { Locator, Page } from 'playwright-core'
import { waitForSettledDialog } from '../testing/dialogs'

export interface ClassFormValues {
  name: string
  rows?: string
  cols?: string
  layout?: '网格布局' | '小组布局'
  podium?: '前（上方）' | '后（下方）' | '左' | '右'
}

export class HomePageObject {
  constructor(readonly page: Page) {}

  get heading(): Locator {
    return this.page.getByRole('heading', { name: '我的班级' })
  }
  get banner(): Locator {
    return this.page.getByRole('alert')
  }
  get emptyState(): Locator {
    return this.page.getByText('还没有班级')
  }
  get cards(): Locator {
    return this.page.getByTestId('class-card')
  }
  get dialog(): Locator {
    return this.page.getByRole('dialog')
  }
  navEntry(label: '首页' | '记录' | '设置'): Locator {
    return this.page.getByRole('navigation').getByRole('button', { name: label })
  }

  async openCreateDialog(): Promise<void> {
    await this.page.getByRole('button', { name: '新建班级' }).click()
    await waitForSettledDialog(this.dialog)
  }

  async fillCreateForm(values: ClassFormValues): Promise<void> {
    const dialog = this.dialog
    await dialog.getByLabel('班级名称').fill(values.name)
    if (values.rows !== undefined) await dialog.getByLabel('行数').fill(values.rows)
    if (values.cols !== undefined) await dialog.getByLabel('列数').fill(values.cols)
    if (values.layout) await dialog.getByLabel('布局模式').selectOption({ label: values.layout })
    if (values.podium) await dialog.getByLabel('讲台方位').selectOption({ label: values.podium })
  }

  // What the create form shows now.
  async formValues(): Promise<{ name: string; rows: string; cols: string }> {
    const dialog = this.dialog
    return {
      name: await dialog.getByLabel('班级名称').inputValue(),
      rows: await dialog.getByLabel('行数').inputValue(),
      cols: await dialog.getByLabel('列数').inputValue(),
    }
  }

  async pressCreate(): Promise<void> {
    await this.dialog.getByRole('button', { name: '创建' }).click()
  }

  async createClass(values: ClassFormValues): Promise<void> {
    await this.openCreateDialog()
    await this.fillCreateForm(values)
    await this.pressCreate()
    await this.dialog.waitFor({ state: 'detached' })
  }

  card(name: string): Locator {
    return this.cards.filter({ hasText: name })
  }

  // The decoration of each card, in the order shown.
  async decorations(): Promise<(string | null)[]> {
    return this.cards.locator('svg[data-kind]').evaluateAll((marks) => marks.map((mark) => mark.getAttribute('data-kind')))
  }

  async askToDelete(name: string): Promise<void> {
    await this.card(name).getByRole('button', { name: '删除班级' }).click()
    await waitForSettledDialog(this.dialog)
  }

  async closeDialogWith(label: '取消' | '关闭'): Promise<void> {
    await this.dialog.getByRole('button', { name: label }).click()
    await this.dialog.waitFor({ state: 'detached' })
  }

  async deleteClass(name: string): Promise<void> {
    await this.askToDelete(name)
    await this.dialog.getByRole('button', { name: '删除' }).click()
    await this.dialog.waitFor({ state: 'detached' })
  }
}
