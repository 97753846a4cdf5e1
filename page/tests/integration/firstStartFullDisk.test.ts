// The first start on a disk with room for a new seating.db but not for its
// schema: a small tmpfs (mounted by the test, root only) that a filler file
// keeps nearly full until the teacher frees the space.
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'
import { listClasses } from '../../data/classRepository'
import { closeDb } from '../../data/db'
import { makeClass, rowsOf, unwrap } from './testing/fixtures'
import { startTestHostSession } from './testing/testHostSession'

const diskSize = 1024 * 1024
// What the filler leaves free: enough for the empty file, too little for the schema.
const room = 64 * 1024

function mountSmallDisk(): string | undefined {
  const mountPoint = mkdtempSync(join(tmpdir(), 'quillane-first-start-'))
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${diskSize}`, 'tmpfs', mountPoint], { stdio: 'pipe' })
    return mountPoint
  } catch (failure) {
    console.warn(`skipping the first start on a full disk: cannot mount a tmpfs (${String(failure).split('\n')[0]})`)
    rmSync(mountPoint, { recursive: true, force: true })
    return undefined
  }
}

const mountPoint = mountSmallDisk()

afterAll(() => {
  if (!mountPoint) return
  execFileSync('umount', [mountPoint])
  rmSync(mountPoint, { recursive: true, force: true })
})

describe.skipIf(!mountPoint)('a first start on a nearly full disk', () => {
  it('goes on once space is freed, without a restart', async () => {
    const dataFolder = join(mountPoint!, 'com.quillane.app')
    mkdirSync(dataFolder, { recursive: true })
    const filler = join(mountPoint!, 'filler')
    writeFileSync(filler, Buffer.alloc(diskSize - room, 1))
    const host = await startTestHostSession({ dataFolder })
    try {
      expect(await listClasses()).toEqual({ ok: false, error: { kind: 'db', message: '查询班级列表失败' } })
      // The file was made; only its schema found no room.
      expect(existsSync(join(dataFolder, 'seating.db'))).toBe(true)
      rmSync(filler)

      expect(unwrap(await listClasses())).toEqual([])
      await makeClass({ name: '腾出空间之后' })
      expect(unwrap(await listClasses()).map((item) => item.name)).toEqual(['腾出空间之后'])
      expect(await rowsOf('PRAGMA journal_mode')).toEqual([{ journal_mode: 'wal' }])
      expect(await rowsOf('SELECT version FROM _quillane_migrations ORDER BY version')).toEqual([
        { version: 1 },
        { version: 2 },
      ])
    } finally {
      await closeDb()
      await host.stop()
    }
  })
})
