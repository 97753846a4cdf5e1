import { beforeEach, describe, expect, it, vi } from 'vitest'

const db = vi.hoisted(() => ({ execute: vi.fn(), select: vi.fn(), close: vi.fn() }))
const load = vi.hoisted(() => vi.fn())

vi.mock('./db', () => ({
  dbFileName: 'seating.db',
  getDb: vi.fn(async () => db),
  currentDbHandle: vi.fn(() => db),
  closeDb: vi.fn(async () => undefined),
  reopenDb: vi.fn(async () => undefined),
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
    load.mockRejectedValue('file is not a database')

    const backup = backupDatabase('/tmp/backup.db')
    const restore = restoreDatabase('/tmp/other.db')
    await flush()
    expect(load).not.toHaveBeenCalled()

    finishVacuum()
    expect(await backup).toEqual({ ok: true, value: undefined })
    expect((await restore).ok).toBe(false)
    expect(load).toHaveBeenCalledWith('sqlite:/tmp/other.db?mode=ro')
  })
})
