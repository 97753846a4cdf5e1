// Restoring from a medium that cannot be written, as a write-protected stick
// or a folder shared read-only: the test mounts a small tmpfs (root only),
// puts the files on it, and mounts it again read-only.

import { execFileSync } from 'node:child_process'
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { backupDatabase, restoreDatabase } from '../../data/backup'
import { listClasses } from '../../data/classRepository'
import { makeClass, rowsOf, unwrap } from './testing/fixtures'
import { useTestHost } from './testing/testHostSession'

function mountTmpfs(): string | undefined {
  const mountPoint = mkdtempSync(join(tmpdir(), 'quillane-read-only-'))
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=8m', 'tmpfs', mountPoint], { stdio: 'pipe' })
    return mountPoint
  } catch (failure) {
    console.warn(`skipping the read-only medium tests: cannot mount a tmpfs (${String(failure).split('\n')[0]})`)
    rmSync(mountPoint, { recursive: true, force: true })
    return undefined
  }
}

const host = useTestHost()
const mountPoint = mountTmpfs()
const scratch = mkdtempSync(join(tmpdir(), 'quillane-read-only-scratch-'))
const onStick = (name: string) => join(mountPoint!, name)

afterAll(() => {
  rmSync(scratch, { recursive: true, force: true })
  if (mountPoint) {
    execFileSync('umount', [mountPoint])
    rmSync(mountPoint, { recursive: true, force: true })
  }
})

// The two bytes of the header that say whether the file asks for a write-ahead log.
const asksForALog = (path: string) => readFileSync(path).subarray(18, 20).equals(Buffer.from([2, 2]))

describe.skipIf(!mountPoint)('a restore from a medium that cannot be written', () => {
  beforeAll(async () => {
    await makeClass({ name: '优盘里的班' })
    const made = join(scratch, 'made.db')
    await host.allowPath(made)
    unwrap(await backupDatabase(made))
    copyFileSync(made, onStick('Quillane备份.db'))
    // A copy of the database file itself, taken with the program closed or
    // by a byte-copying backup: its header asks for a log.
    await rowsOf('PRAGMA wal_checkpoint(TRUNCATE)')
    copyFileSync(join(host.dataFolder, 'seating.db'), onStick('seating.db'))
    writeFileSync(onStick('notes.db'), '这不是数据库\n'.repeat(200))
    execFileSync('mount', ['-o', 'remount,ro', mountPoint!])
    await makeClass({ name: '之后的班' })
  })

  it.each([
    { file: 'Quillane备份.db', logMark: false },
    { file: 'seating.db', logMark: true },
  ])('restores $file, whose header asks for a log: $logMark', async ({ file, logMark }) => {
    const path = onStick(file)
    expect(asksForALog(path)).toBe(logMark)
    await host.pickPath(path)
    await expect(restoreDatabase(path)).resolves.toEqual({ ok: true, value: undefined })
    expect(unwrap(await listClasses()).map((item) => item.name)).toEqual(['优盘里的班'])
    expect(await rowsOf('PRAGMA integrity_check')).toEqual([{ integrity_check: 'ok' }])
    await makeClass({ name: '之后的班' })
  })

  it('still refuses a file there that is no backup', async () => {
    const before = unwrap(await listClasses())
    await host.pickPath(onStick('notes.db'))
    await expect(restoreDatabase(onStick('notes.db'))).resolves.toEqual({
      ok: false,
      error: { kind: 'db', message: '所选文件不是有效的Quillane备份' },
    })
    expect(unwrap(await listClasses())).toEqual(before)
  })
})
