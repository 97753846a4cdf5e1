// Not a measurement: the step before the window benchmark's records visits
// (scripts/bench-window.sh, project "fixture" of vitest.bench.config.ts).
// Builds the school-sized database when build/ holds none of its shape, and
// writes what those visits need to know of it.
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { it } from 'vitest'
import { fixtureFolder, scale, scaleFixture } from '../fixture'

it('the school-sized database is there', async () => {
  const fixture = await scaleFixture()
  const forWindowBench = { database: fixture.database, classes: fixture.classes, records: scale.records, newestName: fixture.newestName }
  writeFileSync(join(fixtureFolder, 'window-bench.json'), JSON.stringify(forWindowBench))
})
