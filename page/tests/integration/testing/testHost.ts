// Starts the test host (the real host core behind loopback HTTP) on a data
// folder of its own and makes the page's own bridge script, pointed at it,
// the page's bridge for this test file.

import { spawn, type ChildProcess } from 'node:child_process'
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createInterface } from 'node:readline'
import { afterAll, beforeAll } from 'vitest'
import { recordingBridge, type RecordingBridge } from './recordingBridge'

export interface TestHostSession {
  // The application folder: seating.db lives here.
  dataFolder: string
  transport: RecordingBridge
  // Lets the file commands reach `path`, as a pick in a dialog does.
  allowPath(path: string): Promise<void>
  stop(): Promise<void>
}

function binary(): string {
  const path = process.env.QUILLANE_TEST_HOST
  if (!path || !existsSync(path)) {
    throw new Error(`QUILLANE_TEST_HOST must name the built test host binary (got ${path ?? 'nothing'}); run scripts/build.sh`)
  }
  return path
}

export async function startTestHost(options: { dataFolder?: string } = {}): Promise<TestHostSession> {
  const ownRoot = options.dataFolder === undefined ? mkdtempSync(join(tmpdir(), 'quillane-data-')) : undefined
  // Named like the real application folder, which the base directories name.
  const dataFolder = options.dataFolder ?? join(ownRoot!, 'com.quillane.app')
  mkdirSync(dataFolder, { recursive: true })
  const child = spawn(binary(), ['--data-folder', dataFolder], { stdio: ['pipe', 'pipe', 'inherit'] })
  const { origin, key } = await readAnnouncement(child)
  const transport = recordingBridge(`${origin}/ipc/`, key)
  globalThis.__QUILLANE_IPC__ = transport

  return {
    dataFolder,
    transport,
    async allowPath(path) {
      const answer = await fetch(`${origin}/__test/dialogs`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'Quillane-Invoke-Key': key },
        body: JSON.stringify({ save: [path] }),
      })
      if (!answer.ok) throw new Error(`scripting the dialog failed: ${answer.status}`)
      await transport.invoke('plugin:dialog|save', { options: {} }, {})
    },
    async stop() {
      globalThis.__QUILLANE_IPC__ = undefined
      await stopChild(child)
      if (ownRoot) rmSync(ownRoot, { recursive: true, force: true })
    },
  }
}

function readAnnouncement(child: ChildProcess): Promise<{ origin: string; key: string }> {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! })
    child.once('exit', (code) => reject(new Error(`the test host ended early with code ${code}`)))
    lines.once('line', (line) => {
      const announced = /^listening (\S+) key=([0-9a-f]+)$/.exec(line)
      if (announced) resolve({ origin: announced[1], key: announced[2] })
      else reject(new Error(`the test host announced ${JSON.stringify(line)}`))
    })
  })
}

function stopChild(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null) return Promise.resolve()
  return new Promise((resolve) => {
    child.once('exit', () => resolve())
    child.kill('SIGTERM')
  })
}

// One test host per test file, started before its tests and stopped after.
export function useTestHost(): TestHostSession {
  let session: TestHostSession | undefined
  beforeAll(async () => {
    session = await startTestHost()
  })
  afterAll(async () => {
    await session?.stop()
  })
  return new Proxy({} as TestHostSession, {
    get: (_, name) => {
      if (!session) throw new Error('the test host is not started yet')
      return session[name as keyof TestHostSession]
    },
  })
}
