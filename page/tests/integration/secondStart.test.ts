// Two starts of the program on one database file: each is its own process
// with its own connection, as two windows are.
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'
import { startTestHostSession } from './testing/testHostSession'

const scratch = mkdtempSync(join(tmpdir(), 'quillane-second-start-'))
afterAll(() => rmSync(scratch, { recursive: true, force: true }))

describe('two first starts at once', () => {
  it('both load a new file, and its migrations are applied once', async () => {
    const failures: string[] = []
    for (let round = 0; round < 30; round++) {
      const folder = join(scratch, `round-${round}`, 'com.quillane.app')
      const first = await startTestHostSession({ dataFolder: folder })
      const second = await startTestHostSession({ dataFolder: folder })
      try {
        const loads = await Promise.allSettled(
          [first, second].map((host) => host.transport.invoke('plugin:sql|load', { db: 'sqlite:seating.db' }, {})),
        )
        for (const load of loads) if (load.status === 'rejected') failures.push(`round ${round}: ${load.reason}`)
        if (loads.some((load) => load.status === 'rejected')) continue
        const ledger = await first.transport.invoke(
          'plugin:sql|select',
          { db: 'sqlite:seating.db', query: 'SELECT version FROM _quillane_migrations ORDER BY version', values: [] },
          {},
        )
        expect(ledger).toEqual([{ version: 1 }, { version: 2 }])
      } finally {
        await first.stop()
        await second.stop()
      }
    }
    expect(failures).toEqual([])
  }, 120000)
})
