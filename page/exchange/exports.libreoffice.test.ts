// A real spreadsheet program opens each export: LibreOffice (headless)
// converts the written workbooks to CSV, and the CSV shows the cells.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { buildGroupRosterWorkbook } from './buildGroupRosterWorkbook'
import { buildGroupSeatingWorkbook } from './buildGroupSeatingWorkbook'
import { buildSeatingWorkbook } from './buildSeatingWorkbook'
import { student } from './testing/fixtures'

const students = [
  student('安安', { id: 1, studentNo: '007', gender: 'female' }),
  student('博博', { id: 2, studentNo: '12', gender: 'male' }),
]

const workbooks = {
  seating: () => buildSeatingWorkbook({ rows: 2, cols: 2 }, [{ seat: { row: 2, col: 2 }, studentId: 1 }], students, 'top'),
  groupSeating: () =>
    buildGroupSeatingWorkbook(
      [{ group: 1, bounds: { topRow: 0, leftCol: 0, width: 2, height: 1 }, seats: [{ row: 0, col: 0, studentId: 2 }, { row: 0, col: 1, studentId: 1 }] }],
      students,
      'left',
    ),
  groupRoster: () => buildGroupRosterWorkbook([[1, 2]], students),
}

let folder: string
const csv: Record<string, string> = {}

beforeAll(() => {
  folder = mkdtempSync(join(tmpdir(), 'quillane-exports-'))
  const files = Object.entries(workbooks).map(([name, build]) => {
    const path = join(folder, `${name}.xlsx`)
    writeFileSync(path, build())
    return path
  })
  execFileSync(
    'soffice',
    [
      `-env:UserInstallation=file://${join(folder, 'profile')}`,
      '--headless',
      '--convert-to',
      'csv:Text - txt - csv (StarCalc):44,34,76,1',
      '--outdir',
      folder,
      ...files,
    ],
    { stdio: 'ignore', timeout: 170_000 },
  )
  for (const name of Object.keys(workbooks)) csv[name] = readFileSync(join(folder, `${name}.csv`), 'utf8')
}, 180_000)

afterAll(() => {
  if (folder) rmSync(folder, { recursive: true, force: true })
})

describe('exports opened by LibreOffice', () => {
  it.each([
    ['seating', '"讲台",\n,\n,"安安"\n'],
    ['groupSeating', '"讲台","第 1 组·博博","安安"\n'],
    ['groupRoster', '"组号","学号","姓名","性别"\n"第 1 组","007","安安","女"\n"第 1 组","12","博博","男"\n'],
  ])('%s: every filled cell arrives as text (quoted), numbers keep their zeros', (name, expected) => {
    expect(csv[name].replace(/\r\n/g, '\n')).toBe(expected)
  })
})
