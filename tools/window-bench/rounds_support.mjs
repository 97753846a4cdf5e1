// What the window benchmark's runners share: one run of a benchmark window in
// a fresh home folder on the caller's display, read back as its "bench" line,
// and the median of a series.
import { spawn } from 'node:child_process'
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'

// extraEnv joins the run's environment; prepareHome(home) may put files in
// the home folder before the window starts.
export function runOnce(binary, args, { extraEnv = {}, prepareHome = () => {} } = {}) {
  const home = mkdtempSync(join(tmpdir(), 'quillane-bench-'))
  mkdirSync(join(home, 'runtime'), { mode: 0o700 })
  prepareHome(home)
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    DISPLAY: process.env.DISPLAY,
    ...(process.env.XAUTHORITY ? { XAUTHORITY: process.env.XAUTHORITY } : {}),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
    QUILLANE_BENCH_T0_MS: String(performance.timeOrigin + performance.now()),
    ...extraEnv,
  }
  return new Promise((done, fail) => {
    const child = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'pipe'] })
    let out = ''
    let err = ''
    child.stdout.on('data', (chunk) => (out += chunk))
    child.stderr.on('data', (chunk) => (err += chunk))
    const timer = setTimeout(() => child.kill('SIGTERM'), 300000)
    // 'close', not 'exit': a long bench line may still be in the pipe at exit.
    child.on('close', (code) => {
      clearTimeout(timer)
      rmSync(home, { recursive: true, force: true })
      const line = out.split('\n').find((l) => l.startsWith('bench '))
      if (!line) return fail(new Error(`${binary} ended with ${code} and no figures:\n${out}\n${err.slice(-2000)}`))
      done(JSON.parse(line.slice('bench '.length)))
    })
  })
}

export const median = (list) => {
  const sorted = list.filter((v) => typeof v === 'number' && Number.isFinite(v)).sort((a, b) => a - b)
  if (sorted.length === 0) return NaN
  const mid = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
}

export const cell = (v) =>
  Number.isFinite(v) ? (Math.abs(v) >= 100 ? v.toFixed(0) : Math.abs(v) >= 1 ? v.toFixed(2) : v.toFixed(3)) : '—'

// When and under what load a run measured: printed with its figures, which move with the machine's load.
export const stamp = () =>
  `${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC, load average ${loadavg().map((v) => v.toFixed(2)).join(' ')}`
