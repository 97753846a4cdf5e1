// Workbooks far larger inside than any roster, beside a real 70-row roster:
// the time of each answer here, and, each in a process of its own, the
// answer's time and how far it raised the peak memory, printed beside the
// targets (an answer within 2 s, less than 200 MB more memory).
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { execFileSync } from 'node:child_process'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { afterAll, bench, describe } from 'vitest'
import { parseStudentWorkbook } from '../../../exchange/parseStudentWorkbook'
import { fixture } from '../../../exchange/testing/fixtures'
import { hostileWorkbooks } from '../../../exchange/testing/hostileWorkbooks'

const targets = { ms: 2000, peakRiseMb: 200 }
const folder = mkdtempSync(join(tmpdir(), 'quillane-hostile-'))
const roster = join(folder, 'roster-70.xlsx')
writeFileSync(roster, fixture('roster-70.xlsx'))
const files = [
  ...hostileWorkbooks.map(({ name, make }) => ({ name, bytes: make() })),
  { name: 'a real 70-row roster', bytes: fixture('roster-70.xlsx') },
]
const readOne = fileURLToPath(new URL('./testing/readOneWorkbook.mjs', import.meta.url))

const lines = files.map(({ name, bytes }, i) => {
  const path = join(folder, `${i}.xlsx`)
  writeFileSync(path, bytes)
  const { ms, peakRiseMb, outcome } = JSON.parse(execFileSync(process.execPath, [readOne, path, roster], { encoding: 'utf8' }))
  const verdict = ms < targets.ms && peakRiseMb < targets.peakRiseMb ? 'within' : 'OVER'
  return (
    `${name.padEnd(56)} ${(bytes.length / 1024).toFixed(0).padStart(6)} KB  ${ms.toFixed(0).padStart(6)} ms (< ${targets.ms})` +
    `  +${peakRiseMb.toFixed(0).padStart(4)} MB peak (< ${targets.peakRiseMb})  ${verdict}  ${outcome}`
  )
})
console.log(['each workbook read in a process of its own:', ...lines].join('\n'))

afterAll(() => rmSync(folder, { recursive: true, force: true }))

// Every refusal is logged once; thousands of runs would bury the figures.
console.error = () => {}

describe('hostile workbooks, answered in this process', () => {
  for (const { name, bytes } of files) {
    bench(name, () => {
      parseStudentWorkbook(bytes)
    })
  }
})
