// Starts the test host (the real host core and the built page on 127.0.0.1)
// on a fresh data folder, and stops it again.
import { spawn, type ChildProcess } from 'node:child_process'
import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

export interface RunningTestHost {
  origin: string
  // The run's invoke key, for the test-only endpoints (docs/ipc.md).
  key: string
  dataFolder: string
  stop(): Promise<void>
}

// `database`: a seating.db to start from, copied into the fresh folder.
export async function startTestHost(options: { database?: string } = {}): Promise<RunningTestHost> {
  const binary = process.env.QUILLANE_TEST_HOST
  if (!binary || !existsSync(binary)) {
    throw new Error(`QUILLANE_TEST_HOST does not name the built test host (${binary ?? 'unset'})`)
  }
  const dataFolder = mkdtempSync(join(tmpdir(), 'quillane-e2e-'))
  if (options.database) copyFileSync(options.database, join(dataFolder, 'seating.db'))
  const child = spawn(binary, ['--data-folder', dataFolder], { stdio: ['ignore', 'pipe', 'pipe'] })
  const { origin, key } = await readAnnouncement(child)
  return {
    origin,
    key,
    dataFolder,
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.once('exit', resolve))
        child.kill('SIGTERM')
        await exited
      }
      rmSync(dataFolder, { recursive: true, force: true })
    },
  }
}

function readAnnouncement(child: ChildProcess): Promise<{ origin: string; key: string }> {
  return new Promise((resolve, reject) => {
    let seen = ''
    const timer = setTimeout(() => reject(new Error(`test host did not announce its origin: ${seen}`)), 15000)
    child.stdout!.on('data', (chunk: Buffer) => {
      seen += chunk.toString()
      const match = /(http:\/\/127\.0\.0\.1:\d+) key=([0-9a-f]+)/.exec(seen)
      if (match) {
        clearTimeout(timer)
        resolve({ origin: match[1], key: match[2] })
      }
    })
    child.stderr!.on('data', (chunk: Buffer) => {
      seen += chunk.toString()
    })
    child.once('exit', (code) => {
      clearTimeout(timer)
      reject(new Error(`test host exited with ${code}: ${seen}`))
    })
  })
}
