// A teacher backs the data up to a file, changes it, and restores the copy;
// a file that is no backup is refused and changes nothing.
import { execFileSync } from 'node:child_process'
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { forgetDialogs, queueDialogAnswers, recordedDialogs } from '../testing/scriptedDialogs'
import { select } from '../testing/hostSql'
import { HomePageObject } from './pages/HomePageObject'
import { SettingsPageObject } from './pages/SettingsPageObject'

let host: RunningTestHost
let browser: BrowserSession
let home: HomePageObject
let settings: SettingsPageObject
let folder: string
let backupPath: string
const pageErrors: string[] = []

beforeAll(async () => {
  host = await startTestHost()
  browser = await openBrowser()
  browser.page.on('pageerror', (error) => pageErrors.push(error.message))
  home = new HomePageObject(browser.page)
  settings = new SettingsPageObject(browser.page)
  folder = mkdtempSync(join(tmpdir(), 'quillane-backups-'))
  backupPath = join(folder, "老师's 备份.db")
  await browser.page.goto(host.origin)
  await home.emptyState.waitFor()
  await home.createClass({ name: '一班' })
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
  if (folder) rmSync(folder, { recursive: true, force: true })
})

// The home page refreshes its list on arrival, so the cards first shown may
// still be the ones from before; the names are read until they are the ones.
// A notice of an earlier step may still be shown with the same text.
async function noNoticeLeft(): Promise<void> {
  await expect.poll(() => browser.page.locator('[data-sonner-toast]').count()).toBe(0)
}

async function expectListedClasses(names: string[]): Promise<void> {
  await home.navEntry('首页').click()
  await home.heading.waitFor()
  const listed = async () => (await home.cards.allTextContents()).map((text) => text.match(/[一二三]班/)?.[0] ?? text)
  await expect.poll(listed).toEqual(names)
}

describe('backing up and restoring', () => {
  it('backs up to the chosen file and opens it from the notice', async () => {
    await settings.open()
    await forgetDialogs(host)
    await queueDialogAnswers(host, { save: [backupPath] })
    await settings.backupButton.click()
    const notice = settings.notice('备份完成')
    await notice.waitFor()
    expect(readFileSync(backupPath).subarray(0, 15).toString()).toBe('SQLite format 3')
    expect(await settings.backupButton.isEnabled()).toBe(true)

    await notice.getByRole('button', { name: '打开' }).click()
    await expect.poll(async () => (await recordedDialogs(host)).opened).toEqual([backupPath])
    const [asked] = (await recordedDialogs(host)).requests
    expect(asked).toMatchObject({ kind: 'save', proposedName: 'Quillane备份.db' })
  })

  it('restores the copy after the confirmation, and the lists show the restored data', async () => {
    await home.navEntry('首页').click()
    await home.createClass({ name: '二班' })
    await expectListedClasses(['二班', '一班'])

    await settings.open()
    await queueDialogAnswers(host, { open: [backupPath] })
    await settings.restoreButton.click()
    await settings.waitForConfirmation()
    expect(await settings.confirmation.textContent()).toContain(backupPath)
    await settings.confirmRestore()
    await settings.notice('还原完成，已刷新数据').waitFor()
    await expectListedClasses(['一班'])
  })

  it('refuses a file that is no database and keeps the data', async () => {
    const notADatabase = join(folder, '名单.db')
    writeFileSync(notADatabase, '学号,姓名,性别\n1,张三,男\n')
    await settings.open()
    await queueDialogAnswers(host, { open: [notADatabase] })
    await settings.restoreButton.click()
    await settings.confirmRestore()
    await settings.notice('所选文件不是有效的Quillane备份').waitFor()
    expect(await settings.restoreButton.isEnabled()).toBe(true)
    await expectListedClasses(['一班'])
  })

  it('refuses a database of another program whose classes have other columns, and goes on working', async () => {
    const foreign = join(folder, '别的程序.db')
    execFileSync('sqlite3', [foreign, 'CREATE TABLE classes (id INTEGER PRIMARY KEY, title TEXT, grade INTEGER); ' +
      "INSERT INTO classes (title, grade) VALUES ('外来班', 3)"])
    await noNoticeLeft()
    await settings.open()
    await queueDialogAnswers(host, { open: [foreign] })
    await settings.restoreButton.click()
    await settings.confirmRestore()
    await settings.notice('所选文件不是有效的Quillane备份').waitFor()
    await expectListedClasses(['一班'])
    await home.createClass({ name: '三班' })
    await expectListedClasses(['三班', '一班'])
  })

  it('restores a backup of the first schema version and brings it up to date at once', async () => {
    const older = join(folder, '旧版备份.db')
    copyFileSync(backupPath, older)
    execFileSync('sqlite3', [older, 'INSERT INTO seating_rule_configs (class_id) SELECT id FROM classes; ' +
      'ALTER TABLE seating_rule_configs DROP COLUMN isolated_ids; DELETE FROM _quillane_migrations WHERE version = 2'])
    await noNoticeLeft()
    await settings.open()
    await queueDialogAnswers(host, { open: [older] })
    await settings.restoreButton.click()
    await settings.confirmRestore()
    await settings.notice('还原完成，已刷新数据').waitFor()
    await expectListedClasses(['一班'])
    expect(await select(host, 'SELECT isolated_ids FROM seating_rule_configs')).toEqual([{ isolated_ids: '[]' }])
  })

  it('raised no script error', () => {
    expect(pageErrors).toEqual([])
  })
})
