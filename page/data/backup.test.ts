import { beforeEach, describe, expect, it, vi } from 'vitest'

const db = vi.hoisted(() => ({ execute: vi.fn(), select: vi.fn(), close: vi.fn(), restore: vi.fn() }))
const load = vi.hoisted(() => vi.fn())

const reopenDb = vi.hoisted(() => vi.fn(async () => undefined))
vi.mock('./db', () => ({
  dbFileName: 'seating.db',
  getDb: vi.fn(async () => db),
  currentDbHandle: vi.fn(() => db),
  closeDb: vi.fn(async () => undefined),
  reopenDb,
  exclusiveFileWork: <T>(work: () => Promise<T>) => work(),
}))
vi.mock('../platform/database', () => ({ DatabaseHandle: { load } }))
vi.mock('../platform/fs', () => ({ BaseDirectory: { AppData: 14 }, readFile: vi.fn(), writeFile: vi.fn() }))

import { backupDatabase, restoreDatabase } from './backup'

const flush = () => new Promise((resolve) => setTimeout(resolve, 0))

describe('backup and restore', () => {
  beforeEach(() => vi.clearAllMocks())

  it('starts a restore only after a running backup has ended', async () => {
    let finishVacuum!: () => void
    db.execute.mockReturnValueOnce(new Promise<void>((resolve) => (finishVacuum = resolve)))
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
      operation: 'a backup that falls back to the file copy',
      run: () => {
        db.execute.mockRejectedValueOnce('disk I/O error')
        return backupDatabase('/tmp/backup.db')
      },
      log: '备份流程异常',
      message: '备份失败，请重试',
    },
  ])('answers $operation whose database does not open again after the copy', async ({ run, log, message }) => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    db.select.mockResolvedValue([{ busy: 0, log: 3, checkpointed: 3 }])
    reopenDb.mockRejectedValueOnce('unable to open database file')
    await expect(run()).resolves.toEqual({ ok: false, error: { kind: 'db', message } })
    expect(logged.mock.calls.at(-1)?.[0]).toMatch(new RegExp(`\\[error\\] ${log}$`))
    expect(logged.mock.calls.at(-1)?.[1]).toEqual({ error: 'unable to open database file' })
    logged.mockRestore()
  })
})
