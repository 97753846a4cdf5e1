// Builds the school-sized database when build/ holds none of its shape, and
// writes what the window benchmark's records visits need to know of it
// (scripts/bench-window.sh). Measures nothing.
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { it } from 'vitest'
import { fixtureFolder, scale, scaleFixture } from './fixture'

it('the school-sized database is there', async () => {
  const fixture = await scaleFixture()
  const forWindowBench = { database: fixture.database, classes: fixture.classes, records: scale.records, newestName: fixture.newestName }
  writeFileSync(join(fixtureFolder, 'window-bench.json'), JSON.stringify(forWindowBench))
})
