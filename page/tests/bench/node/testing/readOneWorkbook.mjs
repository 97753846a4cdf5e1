// Reads one workbook in a process of its own and prints, as one JSON line,
// how long the reader took and how far it raised the process's peak memory.
// The peak is the process's maximum resident set, taken after the code is
// loaded and a small roster was read once, so that only the workbook counts.
// Usage: node readOneWorkbook.mjs <workbook file> <warm-up roster file>
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { createServer } from 'vite'

const [file, warmUp] = process.argv.slice(2)
const root = fileURLToPath(new URL('../../../../', import.meta.url))
const server = await createServer({ root, configFile: false, logLevel: 'silent', server: { middlewareMode: true, hmr: false, ws: false } })
try {
  const { parseStudentWorkbook } = await server.ssrLoadModule('/exchange/parseStudentWorkbook.ts')
  console.error = () => {}
  parseStudentWorkbook(new Uint8Array(readFileSync(warmUp)))
  const bytes = new Uint8Array(readFileSync(file))
  const peakBefore = process.resourceUsage().maxRSS
  const start = performance.now()
  const answer = parseStudentWorkbook(bytes)
  const ms = performance.now() - start
  const peakRiseMb = (process.resourceUsage().maxRSS - peakBefore) / 1024
  const outcome = answer.ok ? `${answer.value.rows.length} rows, ${answer.value.errors.length} errors` : answer.error.message
  process.stdout.write(`${JSON.stringify({ ms, peakRiseMb, outcome })}\n`)
} finally {
  await server.close()
}
