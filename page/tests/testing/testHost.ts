// Starts the test host (the real host core and the built page on 127.0.0.1)
// on a data folder, and stops it again: the one launcher of every test level.
import { spawn, type ChildProcess } from 'node:child_process'
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

export interface RunningTestHost {
  origin: string
  // The run's invoke key, for the test-only endpoints (docs/ipc.md).
  key: string
  // The application folder: seating.db lives here.
  dataFolder: string
  stop(): Promise<void>
}

// `database`: a seating.db to start from, copied into the data folder.
// `dataFolder`: the folder to use, kept after the stop; by default a fresh
// one, named like the real application folder, that the stop removes.
export async function startTestHost(options: { database?: string; dataFolder?: string } = {}): Promise<RunningTestHost> {
  const binary = process.env.QUILLANE_TEST_HOST
  if (!binary || !existsSync(binary)) {
    throw new Error(`QUILLANE_TEST_HOST does not name the built test host (${binary ?? 'unset'}); run scripts/build.sh`)
  }
  const ownRoot = options.dataFolder === undefined ? mkdtempSync(join(tmpdir(), 'quillane-test-host-')) : undefined
  const dataFolder = options.dataFolder ?? join(ownRoot!, 'com.quillane.app')
  mkdirSync(dataFolder, { recursive: true })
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
      if (ownRoot) rmSync(ownRoot, { recursive: true, force: true })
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

// The headers of a test's own call to the test host. Each call takes a fresh
// connection: Node's fetch would reuse an idle one that the host closed at its
// keep-alive time when the client's timer ran late on a busy machine, and the
// call would fail with "other side closed".
export function testCallHeaders(host: RunningTestHost): Record<string, string> {
  return { 'Content-Type': 'application/json', 'Quillane-Invoke-Key': host.key, Connection: 'close' }
}
