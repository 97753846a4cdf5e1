// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import SettingsPage from './SettingsPage.vue'
import type { Result } from '../data/result'
import { stubStores, type StubbedClassStore, type StubbedRecordStore } from './testing/stubbedStores'
import { byRole } from '../ui/testing/byRole'

let classStore: StubbedClassStore
let recordStore: StubbedRecordStore
const backup = vi.hoisted(() => ({ backupDatabase: vi.fn(), restoreDatabase: vi.fn() }))
vi.mock('../data/backup', () => backup)
const dialogs = vi.hoisted(() => ({ showSaveDialog: vi.fn(), showOpenDialog: vi.fn() }))
vi.mock('../platform/dialog', () => dialogs)
const opener = vi.hoisted(() => ({ openExportedFile: vi.fn(async () => {}) }))
vi.mock('../ui/openExportedFile', () => opener)
const logged = vi.hoisted(() => ({ logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() } }))
vi.mock('../data/logger', () => logged)
const toasts = vi.hoisted(() => ({ toastSuccess: vi.fn(), toastInfo: vi.fn(), toastError: vi.fn() }))
vi.mock('../ui/notice', () => toasts)

const done: Result<void> = { ok: true, value: undefined }
const failed = (message: string): Result<void> => ({ ok: false, error: { kind: 'db', message } })

function deferred<T>() {
  let resolve!: (value: T) => void
  const promise = new Promise<T>((r) => (resolve = r))
  return { promise, resolve }
}

let wrapper: VueWrapper | undefined

beforeEach(() => {
  vi.clearAllMocks()
  ;({ classStore, recordStore } = stubStores())
  backup.backupDatabase.mockResolvedValue(done)
  backup.restoreDatabase.mockResolvedValue(done)
  dialogs.showSaveDialog.mockResolvedValue('/home/t/备份.db')
  dialogs.showOpenDialog.mockResolvedValue('/home/t/旧的 备份.db')
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
})

async function mountSettings() {
  wrapper = mount(SettingsPage, { attachTo: document.body })
  await flushPromises()
  return wrapper
}

const dialog = () => document.body.querySelector<HTMLElement>('[role="dialog"]')
// Each named as it reads while idle or busy.
const backupButton = () => byRole('button', /^(备份数据|备份中…)$/, wrapper!.element)!
const restoreButton = () => byRole('button', /^(从备份还原|还原中…)$/, wrapper!.element)!

async function press(button: HTMLButtonElement) {
  button.click()
  await flushPromises()
}

describe('backing up', () => {
  it('copies to the chosen path and offers to open the copy', async () => {
    await mountSettings()
    await press(backupButton())
    expect(dialogs.showSaveDialog).toHaveBeenCalledWith({
      defaultPath: 'Quillane备份.db',
      filters: [{ name: 'SQLite 数据库', extensions: ['db'] }],
    })
    expect(backup.backupDatabase).toHaveBeenCalledWith('/home/t/备份.db')
    expect(toasts.toastSuccess).toHaveBeenCalledWith('备份完成', { action: { label: '打开', onClick: expect.any(Function) } })
    expect(opener.openExportedFile).not.toHaveBeenCalled()
    toasts.toastSuccess.mock.calls[0][1].action.onClick()
    expect(opener.openExportedFile).toHaveBeenCalledWith('/home/t/备份.db')
  })

  it('does nothing when the save dialog is cancelled', async () => {
    dialogs.showSaveDialog.mockResolvedValue(null)
    await mountSettings()
    await press(backupButton())
    expect(backup.backupDatabase).not.toHaveBeenCalled()
    expect(toasts.toastSuccess).not.toHaveBeenCalled()
    expect(toasts.toastError).not.toHaveBeenCalled()
    expect(backupButton().disabled).toBe(false)
  })

  it('shows the busy state and ignores a second press while the copy runs', async () => {
    const running = deferred<Result<void>>()
    backup.backupDatabase.mockReturnValue(running.promise)
    await mountSettings()
    await press(backupButton())
    expect(backupButton().disabled).toBe(true)
    expect(backupButton().textContent?.trim()).toBe('备份中…')
    expect(backupButton().querySelector('.animate-spin')).not.toBeNull()
    // The restore button stays usable during a backup.
    expect(restoreButton().disabled).toBe(false)
    backupButton().dispatchEvent(new MouseEvent('click'))
    await flushPromises()
    expect(dialogs.showSaveDialog).toHaveBeenCalledTimes(1)

    running.resolve(done)
    await flushPromises()
    expect(backupButton().disabled).toBe(false)
    expect(backupButton().textContent?.trim()).toBe('备份数据')
    expect(backupButton().querySelector('.animate-spin')).toBeNull()
  })

  it.each([
    { case: 'the service fails', arrange: () => backup.backupDatabase.mockResolvedValue(failed('备份失败：目标路径不可写或磁盘错误')), notice: '备份失败：目标路径不可写或磁盘错误', log: false },
    { case: 'the dialog is refused', arrange: () => dialogs.showSaveDialog.mockRejectedValue(new Error('refused')), notice: '备份失败，请重试', log: true },
  ])('reports it when $case and frees the button', async ({ arrange, notice, log }) => {
    arrange()
    await mountSettings()
    await press(backupButton())
    expect(toasts.toastError).toHaveBeenCalledWith(expect.objectContaining({ message: notice }))
    expect(toasts.toastSuccess).not.toHaveBeenCalled()
    if (log) expect(logged.logger.error).toHaveBeenCalledWith('备份流程异常', expect.any(Error))
    else expect(logged.logger.error).not.toHaveBeenCalled()
    expect(backupButton().disabled).toBe(false)
  })
})

describe('restoring', () => {
  it('asks first with the full path, and "取消" restores nothing', async () => {
    await mountSettings()
    await press(restoreButton())
    expect(dialogs.showOpenDialog).toHaveBeenCalledWith({ filters: [{ name: 'SQLite 数据库', extensions: ['db'] }] })
    expect(dialog()?.textContent).toContain('还原将用备份文件覆盖当前全部数据（班级、学生、打散规则、排座记录），且不可撤销。')
    expect(dialog()!.querySelector('strong')?.textContent).toBe('覆盖当前全部数据')
    expect(dialog()!.querySelector('[data-testid="restore-path"]')?.textContent).toBe('/home/t/旧的 备份.db')

    byRole('button', '取消', dialog()!)!.click()
    await flushPromises()
    expect(dialog()).toBeNull()
    expect(backup.restoreDatabase).not.toHaveBeenCalled()
  })

  it('replaces the data, then reloads the class and record lists', async () => {
    const running = deferred<Result<void>>()
    backup.restoreDatabase.mockReturnValue(running.promise)
    await mountSettings()
    await press(restoreButton())
    await press(byRole('button', '确认覆盖还原', dialog()!)!)
    expect(dialog()).toBeNull()
    expect(backup.restoreDatabase).toHaveBeenCalledWith('/home/t/旧的 备份.db')
    expect(restoreButton().disabled).toBe(true)
    expect(restoreButton().textContent?.trim()).toBe('还原中…')
    expect(classStore.refresh).not.toHaveBeenCalled()

    running.resolve(done)
    await flushPromises()
    expect(toasts.toastSuccess).toHaveBeenCalledWith('还原完成，已刷新数据')
    expect(classStore.refresh).toHaveBeenCalledTimes(1)
    expect(recordStore.refresh).toHaveBeenCalledWith()
    expect(restoreButton().disabled).toBe(false)
  })

  it.each([
    { answer: null, what: 'a cancel' },
    { answer: ['/a.db', '/b.db'], what: 'several paths' },
    { answer: '', what: 'an empty path' },
  ])('asks nothing after $what from the open dialog', async ({ answer }) => {
    dialogs.showOpenDialog.mockResolvedValue(answer)
    await mountSettings()
    await press(restoreButton())
    expect(dialog()).toBeNull()
    expect(toasts.toastError).not.toHaveBeenCalled()
  })

  it('only logs a refused open dialog', async () => {
    dialogs.showOpenDialog.mockRejectedValue(new Error('refused'))
    await mountSettings()
    await press(restoreButton())
    expect(logged.logger.error).toHaveBeenCalledWith('选择还原文件失败', expect.any(Error))
    expect(dialog()).toBeNull()
    expect(toasts.toastError).not.toHaveBeenCalled()
  })

  it('reports a failed restore, reloads nothing and forgets the path', async () => {
    backup.restoreDatabase.mockResolvedValue(failed('所选文件不是有效的Quillane备份'))
    await mountSettings()
    await press(restoreButton())
    await press(byRole('button', '确认覆盖还原', dialog()!)!)
    expect(toasts.toastError).toHaveBeenCalledWith(expect.objectContaining({ message: '所选文件不是有效的Quillane备份' }))
    expect(toasts.toastSuccess).not.toHaveBeenCalled()
    expect(classStore.refresh).not.toHaveBeenCalled()
    expect(restoreButton().disabled).toBe(false)
    dialogs.showOpenDialog.mockResolvedValue(null)
    await press(restoreButton())
    expect(dialog()).toBeNull()
  })
})

describe('the user guide', () => {
  it('lists the seven steps in order and closes with "知道了"', async () => {
    await mountSettings()
    await press(byRole('button', '查看使用指南')!)
    const items = [...dialog()!.querySelectorAll('ol > li')]
    expect(items.map((item) => item.querySelector('strong')?.textContent)).toEqual([
      '建班级', '录名单', '智能排座', '手动微调', '保存与导出', '小组分组', '历史记录',
    ])
    expect(items[0].textContent).toBe('建班级：首页「新建班级」，设置行列数与讲台方位（讲台所在边即第 1 排方向）。')
    await press(byRole('button', '知道了', dialog()!)!)
    expect(dialog()).toBeNull()
  })
})
