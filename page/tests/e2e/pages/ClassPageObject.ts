// The class page as a teacher sees it: the header, the tab bar, and the
// roster tab with its table, banner and dialogs.
import type { Locator, Page } from 'playwright-core'

export interface StudentFormValues {
  studentNo?: string
  name?: string
  gender?: '男' | '女'
  heightCm?: string
  score?: string
  focusFront?: boolean
  note?: string
}

export type WorkspaceTabLabel = '名单' | '排座表' | '分组'

export class ClassPageObject {
  constructor(
    readonly page: Page,
    readonly origin: string,
  ) {}

  /** Enters the class page straight from its address, as a reload would. */
  async enter(classId: number | string, recordId?: string | number): Promise<void> {
    const query = recordId === undefined ? '' : `?recordId=${encodeURIComponent(String(recordId))}`
    await this.page.goto(`${this.origin}/#/class/${classId}${query}`)
    await this.page.reload()
    await this.loaded()
  }

  /** The page has finished loading the class (and the record it was entered with). */
  async loaded(): Promise<void> {
    await this.page.locator('main [aria-busy="false"]').waitFor()
  }

  get heading(): Locator {
    return this.page.getByRole('main').getByRole('heading', { level: 1 })
  }
  get sizeLine(): Locator {
    return this.page.getByTestId('class-size')
  }
  tab(label: WorkspaceTabLabel): Locator {
    return this.page.getByRole('tab', { name: label, exact: true })
  }
  async activeTab(): Promise<string> {
    return (await this.page.getByRole('tab', { selected: true }).textContent())?.trim() ?? ''
  }

  get banner(): Locator {
    return this.page.getByRole('main').getByRole('alert')
  }
  get emptyLine(): Locator {
    return this.page.getByText('名单为空，点击「添加学生」或「Excel 导入」')
  }
  get rows(): Locator {
    return this.page.getByTestId('student-row')
  }
  row(name: string): Locator {
    return this.rows.filter({ has: this.page.getByRole('cell', { name, exact: true }) })
  }
  /** The table's cells of one student, from "学号" to "备注". */
  async cells(name: string): Promise<string[]> {
    const texts = await this.row(name).getByRole('cell').allTextContents()
    return texts.slice(1, 8).map((text) => text.trim())
  }
  async names(): Promise<string[]> {
    return (await this.rows.locator('td:nth-child(3)').allTextContents()).map((text) => text.trim())
  }
  notice(text: string): Locator {
    return this.page.locator('[data-sonner-toast]').filter({ hasText: text })
  }

  get studentDialog(): Locator {
    return this.page.getByRole('dialog', { name: /添加学生|编辑学生/ })
  }
  async fillStudentForm(values: StudentFormValues): Promise<void> {
    const dialog = this.studentDialog
    if (values.studentNo !== undefined) await dialog.getByLabel('学号 *').fill(values.studentNo)
    if (values.name !== undefined) await dialog.getByLabel('姓名 *').fill(values.name)
    if (values.gender) await dialog.getByLabel('性别 *').selectOption({ label: values.gender })
    if (values.heightCm !== undefined) await dialog.getByLabel('身高(cm)').fill(values.heightCm)
    if (values.score !== undefined) await dialog.getByLabel('成绩').fill(values.score)
    if (values.focusFront !== undefined) await dialog.getByLabel('重点关注（优先进前 3 排）').setChecked(values.focusFront)
    if (values.note !== undefined) await dialog.getByLabel('备注').fill(values.note)
  }
  async pressSave(): Promise<void> {
    await this.studentDialog.getByRole('button', { name: '保存' }).click()
  }
  async addStudent(values: StudentFormValues): Promise<void> {
    await this.page.getByRole('button', { name: '添加学生' }).click()
    await this.studentDialog.waitFor()
    await this.fillStudentForm(values)
    await this.pressSave()
    await this.studentDialog.waitFor({ state: 'detached' })
  }
  async editStudent(name: string, values: StudentFormValues): Promise<void> {
    await this.row(name).getByRole('button', { name: '编辑' }).click()
    await this.studentDialog.waitFor()
    await this.fillStudentForm(values)
    await this.pressSave()
    await this.studentDialog.waitFor({ state: 'detached' })
  }

  async tick(...names: string[]): Promise<void> {
    for (const name of names) await this.row(name).getByRole('checkbox').check()
  }
  get deleteTickedButton(): Locator {
    return this.page.getByRole('button', { name: /删除所选|删除中…/ })
  }
  get deleteDialog(): Locator {
    return this.page.getByRole('dialog', { name: '删除学生' })
  }
  async deleteTicked(): Promise<void> {
    await this.deleteTickedButton.click()
    await this.deleteDialog.getByRole('button', { name: '删除', exact: true }).click()
    await this.deleteDialog.waitFor({ state: 'detached' })
  }

  get importDialog(): Locator {
    return this.page.getByRole('dialog', { name: 'Excel 导入学生' })
  }
  /** Opens the import dialog and picks a file; the test has queued the open dialog's answer. */
  async pickWorkbook(): Promise<void> {
    if (!(await this.importDialog.isVisible())) {
      await this.page.getByRole('button', { name: 'Excel 导入' }).click()
      await this.importDialog.waitFor()
    }
    await this.importDialog.getByRole('button', { name: '选择 Excel 文件' }).click()
  }
  get confirmImportButton(): Locator {
    return this.importDialog.getByRole('button', { name: /确认导入|导入中…/ })
  }
  get importErrors(): Locator {
    return this.importDialog.getByRole('list', { name: '错误行' }).getByRole('listitem')
  }
}
