// A school-sized database: 200 classes of 70 students and 5,000 saved
// full-grid charts, written through the test host's own SQL commands. It is
// built once and kept as a file under build/, which the benchmarks copy.
// QUILLANE_SCALE_RECORDS_TIMES=10 makes it a teacher of many years: ten
// times the charts (50,000), in a file of its own.
import { copyFileSync, existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { createRng, shuffle } from '../../../engine/random'
import { addClass, closeDatabase, execute, loadDatabase, select } from '../../testing/hostSql'
import { startTestHost, type RunningTestHost } from '../../testing/testHost'

const recordsTimes = Number(process.env.QUILLANE_SCALE_RECORDS_TIMES ?? 1)

export const scale = {
  classes: 200,
  studentsPerClass: 70,
  rows: 7,
  cols: 10,
  records: 5000 * recordsTimes,
  // One class carries this many records, for opening a class with a long history.
  busyClassRecords: 100,
} as const

// Bump when the content changes, so a cached file of an older shape is rebuilt.
const fixtureVersion = 3

const repository = resolve(dirname(fileURLToPath(import.meta.url)), '../../../..')
export const fixtureFolder = join(repository, 'build/bench/scale')
const sized = recordsTimes === 1 ? '' : `-x${recordsTimes}`
export const fixtureDatabase = join(fixtureFolder, `seating${sized}.db`)
const stampFile = join(fixtureFolder, `fixture${sized}.json`)

export interface ScaleFixture {
  database: string
  // The class with `busyClassRecords` records, and one of its names.
  busyClassId: number
  busyClassName: string
  // A class with the usual share of records, for the filter.
  someClassId: number
  someClassName: string
  classes: number
  studentsPerClass: number
  // The first row of the list, of all classes and of the filtered class.
  newestName: string
  someClassNewestName: string
}

interface Stamp extends Omit<ScaleFixture, 'database'> {
  version: number
}

export function className(index: number): string {
  return `${Math.floor(index / 20) + 1}年级${(index % 20) + 1}班`
}

// A full grid chart: every seat taken, in the arranged order.
function gridChart(classId: number, studentIds: number[], next: () => number): { seats: string; rules: string } {
  const order = shuffle(studentIds, next)
  const seats: { row: number; col: number; student_id: number }[] = []
  for (let row = 1; row <= scale.rows; row++) {
    for (let col = 1; col <= scale.cols; col++) seats.push({ row, col, student_id: order[seats.length] })
  }
  const rules = {
    classId,
    sortRule: 'height_asc',
    focusFrontEnabled: true,
    genderAlternate: true,
    isolatedIds: [order[0]],
    showName: true,
  }
  return { seats: JSON.stringify(seats), rules: JSON.stringify(rules) }
}

function placeholders(rowCount: number, width: number): string {
  return Array.from({ length: rowCount }, (_, row) => {
    const cells = Array.from({ length: width }, (_, col) => `$${row * width + col + 1}`)
    return `(${cells.join(', ')})`
  }).join(', ')
}

// Which class each record belongs to, oldest record first: the busy class's
// records spread over the whole year, the rest dealt round the other classes.
function recordOwners(classIds: number[]): number[] {
  const [busy, ...others] = classIds
  const owners: number[] = []
  const every = scale.records / scale.busyClassRecords
  let other = 0
  for (let i = 0; i < scale.records; i++) {
    if (i % every === every - 1) owners.push(busy)
    else owners.push(others[other++ % others.length])
  }
  return owners
}

const recordName = (index: number) => `第${index + 1}次排座`

async function writeClasses(host: RunningTestHost): Promise<Map<number, number[]>> {
  const rosters = new Map<number, number[]>()
  for (let index = 0; index < scale.classes; index++) {
    const classId = await addClass(host, { name: className(index), rows: scale.rows, cols: scale.cols })
    const values: unknown[] = []
    for (let n = 1; n <= scale.studentsPerClass; n++) {
      values.push(classId, String(n).padStart(3, '0'), `学生${index + 1}-${n}`, n % 2 ? 'male' : 'female', 140 + (n % 35), 60 + (n % 40))
    }
    await execute(
      host,
      `INSERT INTO students (class_id, student_no, name, gender, height_cm, score) VALUES ${placeholders(scale.studentsPerClass, 6)}`,
      values,
    )
    const ids = await select<{ id: number }>(host, 'SELECT id FROM students WHERE class_id = $1 ORDER BY id', [classId])
    rosters.set(classId, ids.map((row) => row.id))
  }
  return rosters
}

async function writeRecords(host: RunningTestHost, rosters: Map<number, number[]>): Promise<void> {
  // Seeded, so every build writes the same charts.
  const next = createRng(20240901)
  const owners = recordOwners([...rosters.keys()])
  const start = Date.parse('2024-09-01T00:00:00.000Z')
  const batch = 50
  for (let first = 0; first < owners.length; first += batch) {
    const values: unknown[] = []
    const count = Math.min(batch, owners.length - first)
    for (let i = first; i < first + count; i++) {
      const classId = owners[i]
      const chart = gridChart(classId, rosters.get(classId)!, next)
      // About an hour and a half apart: a school year of charts.
      const createdAt = new Date(start + i * 97 * 60000).toISOString()
      values.push(classId, recordName(i), chart.rules, chart.seats, createdAt)
    }
    await execute(
      host,
      `INSERT INTO seating_records (class_id, name, rules_snapshot, seats, created_at) VALUES ${placeholders(count, 5)}`,
      values,
    )
  }
}

async function build(): Promise<Stamp> {
  const host = await startTestHost()
  try {
    await loadDatabase(host)
    await execute(host, 'BEGIN', [])
    const rosters = await writeClasses(host)
    await writeRecords(host, rosters)
    await execute(host, 'COMMIT', [])
    const [busyClassId, someClassId] = [...rosters.keys()]
    const owners = recordOwners([...rosters.keys()])
    await closeDatabase(host)
    mkdirSync(fixtureFolder, { recursive: true })
    // Written aside and renamed, so a run cut short leaves no half file.
    copyFileSync(join(host.dataFolder, 'seating.db'), `${fixtureDatabase}.part`)
    renameSync(`${fixtureDatabase}.part`, fixtureDatabase)
    return {
      version: fixtureVersion,
      busyClassId,
      busyClassName: className(0),
      someClassId,
      someClassName: className(1),
      classes: scale.classes,
      studentsPerClass: scale.studentsPerClass,
      newestName: recordName(owners.length - 1),
      someClassNewestName: recordName(owners.lastIndexOf(someClassId)),
    }
  } finally {
    await host.stop()
  }
}

export async function scaleFixture(): Promise<ScaleFixture> {
  if (existsSync(stampFile) && existsSync(fixtureDatabase)) {
    const stamp = JSON.parse(readFileSync(stampFile, 'utf8')) as Stamp
    if (stamp.version === fixtureVersion) return { database: fixtureDatabase, ...stamp }
  }
  const stamp = await build()
  writeFileSync(stampFile, JSON.stringify(stamp))
  return { database: fixtureDatabase, ...stamp }
}
