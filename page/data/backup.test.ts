import { beforeEach, describe, expect, it, vi } from 'vitest'

const db = vi.hoisted(() => ({ backup: vi.fn(), restore: vi.fn() }))
const load = vi.hoisted(() => vi.fn())

const reopenDb = vi.hoisted(() => vi.fn(async () => undefined))
const getDb = vi.hoisted(() => vi.fn(async () => db))
vi.mock('./db', () => ({
  getDb,
  currentDbHandle: vi.fn(() => db),
  reopenDb,
  exclusiveFileWork: <T>(work: () => Promise<T>) => work(),
}))
vi.mock('../platform/database', () => ({ DatabaseHandle: { load } }))

import { backupDatabase, restoreDatabase } from './backup'

const flush = () => new Promise((resolve) => setTimeout(resolve, 0))

describe('backup and restore', () => {
  beforeEach(() => vi.clearAllMocks())

  it('starts a restore only after a running backup has ended', async () => {
    let finishVacuum!: () => void
    db.backup.mockReturnValueOnce(new Promise<void>((resolve) => (finishVacuum = resolve)))
    db.restore.mockResolvedValue(undefined)

    const backup = backupDatabase('/tmp/backup.db')
    const restore = restoreDatabase('/tmp/other.db')
    await flush()
    expect(db.restore).not.toHaveBeenCalled()

    finishVacuum()
    expect(await backup).toEqual({ ok: true, value: undefined })
    expect(await restore).toEqual({ ok: true, value: undefined })
    expect(db.restore).toHaveBeenCalledWith('/tmp/other.db')
  })

  it.each([
    {
      answer: 'not a backup of this database: its tables are not those of any schema version of this program',
      log: '还原校验失败：不是有效的备份文件',
      message: '所选文件不是有效的Quillane备份',
    },
    {
      answer: 'error returned from database: (code: 5) database is locked',
      log: '还原覆盖数据库文件失败',
      message: '还原失败：无法写入应用数据目录',
    },
  ])('answers a restore the host refuses with "$answer" by its notice', async ({ answer, log, message }) => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    db.restore.mockRejectedValueOnce(answer)
    await expect(restoreDatabase('/tmp/backup.db')).resolves.toEqual({ ok: false, error: { kind: 'db', message } })
    expect(logged.mock.calls.at(-1)?.[0]).toMatch(new RegExp(`\\[error\\] ${log}$`))
    expect(logged.mock.calls.at(-1)?.[1]).toEqual({ error: answer, srcPath: '/tmp/backup.db' })
    logged.mockRestore()
  })

  it.each([
    {
      answer: 'the backup could not be written: error returned from database: (code: 13) database or disk is full',
      message: '备份失败：目标路径不可写或磁盘错误',
    },
    {
      answer: 'the database could not be read for the backup: error returned from database: (code: 11) database disk image is malformed',
      message: '备份失败：无法读取当前数据，请重试',
    },
    { answer: 'forbidden path: /tmp/backup.db', message: '备份失败，请重试' },
  ])('answers a backup the host refuses with "$answer" by its notice', async ({ answer, message }) => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    db.backup.mockRejectedValueOnce(answer)
    await expect(backupDatabase('/tmp/backup.db')).resolves.toEqual({ ok: false, error: { kind: 'db', message } })
    expect(logged.mock.calls.at(-1)?.[0]).toMatch(/\[error\] 备份失败$/)
    expect(logged.mock.calls.at(-1)?.[1]).toEqual({ error: answer, destPath: '/tmp/backup.db' })
    logged.mockRestore()
  })

  it('answers a backup whose database does not open by its notice', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    getDb.mockRejectedValueOnce('unable to open database file')
    await expect(backupDatabase('/tmp/backup.db')).resolves.toEqual({
      ok: false,
      error: { kind: 'db', message: '备份失败，请重试' },
    })
    expect(logged.mock.calls.at(-1)?.[0]).toMatch(/\[error\] 备份流程异常$/)
    expect(db.backup).not.toHaveBeenCalled()
    logged.mockRestore()
  })
})
