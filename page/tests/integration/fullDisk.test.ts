// A real full disk: the application folder lives on a small tmpfs that the
// test mounts (root only) and fills. SQLite then cannot write its log back
// into the database file, so the file on disk alone is stale; and a backup
// written onto it has no room.

import { execFileSync } from 'node:child_process'
import {
  closeSync,
  ftruncateSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeSync,
  writeFileSync,
} from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, afterEach, beforeEach, describe, expect, it } from 'vitest'
import { backupDatabase, restoreDatabase } from '../../data/backup'
import { listClasses } from '../../data/classRepository'
import { closeDb } from '../../data/db'
import { createRecord, listRecords } from '../../data/recordRepository'
import { DatabaseHandle } from '../../platform/database'
import { makeClass, rowsOf, unwrap } from './testing/fixtures'
import { startTestHostSession, type TestHostSession } from './testing/testHostSession'

function mountTmpfs(): string | undefined {
  const mountPoint = mkdtempSync(join(tmpdir(), 'quillane-full-disk-'))
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=3m', 'tmpfs', mountPoint], { stdio: 'pipe' })
    return mountPoint
  } catch (failure) {
    console.warn(`skipping the full-disk tests: cannot mount a tmpfs (${String(failure).split('\n')[0]})`)
    rmSync(mountPoint, { recursive: true, force: true })
    return undefined
  }
}

const mountPoint = mountTmpfs()
const filler = mountPoint ? join(mountPoint, 'filler') : ''
const outside = mkdtempSync(join(tmpdir(), 'quillane-outside-'))
let host: TestHostSession

// Fills the disk, then gives back `leaveFree` bytes.
function fillDisk(leaveFree = 0): void {
  const chunk = Buffer.alloc(64 * 1024, 1)
  const fd = openSync(filler, 'w')
  try {
    for (;;) writeSync(fd, chunk)
  } catch {
    for (let size = 4096; size > 0; size = Math.floor(size / 2)) {
      try {
        for (;;) writeSync(fd, chunk, 0, size)
      } catch {
        /* full at this size */
      }
    }
  }
  if (leaveFree > 0) ftruncateSync(fd, Math.max(0, statSync(filler).size - leaveFree))
  closeSync(fd)
}

function freeDisk(): void {
  rmSync(filler, { force: true })
}

// Rows whose pages sit in the log, beyond the end of the database file.
async function writeIntoLog(classId: number, count: number): Promise<void> {
  const seats = JSON.stringify(Array.from({ length: 400 }, (_, i) => ({ row: i, col: i, student_id: i })))
  for (let i = 0; i < count; i += 1) {
    unwrap(await createRecord(classId, { name: `记录${i}`, rulesSnapshot: '{}', seats }))
  }
}

async function integrity(): Promise<unknown> {
  return (await rowsOf('PRAGMA integrity_check'))[0]
}

describe.skipIf(!mountPoint)('on a full disk', () => {
  // Each test starts on a new database, created in write-ahead-log mode.
  beforeEach(async (test) => {
    const dataFolder = join(mountPoint!, test.task.id, 'com.quillane.app')
    mkdirSync(dataFolder, { recursive: true })
    host = await startTestHostSession({ dataFolder })
  })
  afterEach(async () => {
    freeDisk()
    await closeDb()
    await host.stop()
    // The disk is small: each test has it to itself.
    rmSync(host.dataFolder, { recursive: true, force: true })
  })
  afterAll(() => {
    rmSync(outside, { recursive: true, force: true })
    if (mountPoint) {
      execFileSync('umount', [mountPoint])
      rmSync(mountPoint, { recursive: true, force: true })
    }
  })

  it.each([
    { case: 'an older backup', older: 'an older backup' },
    { case: 'no file yet', older: undefined },
  ])('a backup onto a full disk over $case leaves it as it was, and no other file', async ({ older }) => {
    const room = await makeClass({ name: '满盘班' })
    await writeIntoLog(room.id, 40)
    const stick = join(mountPoint!, 'stick')
    mkdirSync(stick, { recursive: true })
    const dest = join(stick, 'Quillane备份.db')
    if (older) writeFileSync(dest, older)
    await host.allowPath(dest)

    fillDisk()
    const answer = await backupDatabase(dest)
    freeDisk()

    expect(answer).toEqual({ ok: false, error: { kind: 'db', message: '备份失败：目标路径不可写或磁盘错误' } })
    expect(readdirSync(stick)).toEqual(older ? ['Quillane备份.db'] : [])
    if (older) expect(readFileSync(dest, 'utf8')).toBe(older)
    expect(unwrap(await listRecords(room.id))).toHaveLength(40)
    expect(await integrity()).toEqual({ integrity_check: 'ok' })
    // With room again, the same backup succeeds and holds every record.
    unwrap(await backupDatabase(dest))
    const copy = await DatabaseHandle.load(`sqlite:${dest}?mode=ro`)
    expect(await copy.select('SELECT COUNT(*) AS cnt FROM seating_records WHERE class_id = $1', [room.id])).toEqual([
      { cnt: 40 },
    ])
    await copy.close(`sqlite:${dest}?mode=ro`)
    rmSync(stick, { recursive: true, force: true })
  })

  it('the restore leaves the old database whole rather than a new file beside an old log', async () => {
    await makeClass({ name: '备份里的班' })
    const backup = join(outside, 'small.db')
    await host.allowPath(backup)
    unwrap(await backupDatabase(backup))
    const before = unwrap(await listClasses())

    const later = await makeClass({ name: '备份之后' })
    await writeIntoLog(later.id, 40)
    const records = unwrap(await listRecords()).length

    // Room for the small backup file, none for writing the log back.
    fillDisk(statSync(backup).size + 64 * 1024)
    await host.pickPath(backup)
    const answer = await restoreDatabase(backup)
    freeDisk()

    expect(answer).toEqual({ ok: false, error: { kind: 'db', message: '还原失败：无法写入应用数据目录' } })
    expect(await integrity()).toEqual({ integrity_check: 'ok' })
    expect(unwrap(await listClasses()).map((item) => item.name)).toContain('备份之后')
    expect(unwrap(await listRecords())).toHaveLength(records)

    // With room again, the restore goes through and reads back as the backup.
    unwrap(await restoreDatabase(backup))
    expect(await integrity()).toEqual({ integrity_check: 'ok' })
    expect(unwrap(await listClasses())).toEqual(before)
  })
})
