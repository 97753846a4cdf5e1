// Starts the test host (the real host core behind loopback HTTP) on a data
// folder of its own and makes the page's own bridge script, pointed at it,
// the page's bridge for this test file.

import { afterAll, beforeAll } from 'vitest'
import { queueDialogAnswers } from '../../testing/scriptedDialogs'
import { startTestHost } from '../../testing/testHost'
import { recordingBridge, type RecordingBridge } from './recordingBridge'

export interface TestHostSession {
  // The application folder: seating.db lives here.
  dataFolder: string
  transport: RecordingBridge
  // Lets the file commands reach `path`, as a choice in the save dialog does
  // (a backup's destination).
  allowPath(path: string): Promise<void>
  // Picks `path` in the open dialog (a file to restore).
  pickPath(path: string): Promise<void>
  stop(): Promise<void>
}

export async function startTestHostSession(options: { dataFolder?: string } = {}): Promise<TestHostSession> {
  const host = await startTestHost(options)
  const { origin, key } = host
  const transport = recordingBridge(`${origin}/ipc/`, key)
  globalThis.__QUILLANE_IPC__ = transport
  async function answerDialog(dialog: 'open' | 'save', path: string): Promise<void> {
    await queueDialogAnswers(host, { [dialog]: [path] })
    await transport.invoke(`plugin:dialog|${dialog}`, { options: {} }, {})
  }

  return {
    dataFolder: host.dataFolder,
    transport,
    allowPath: (path) => answerDialog('save', path),
    pickPath: (path) => answerDialog('open', path),
    async stop() {
      globalThis.__QUILLANE_IPC__ = undefined
      await host.stop()
    },
  }
}

// One test host per test file, started before its tests and stopped after.
export function useTestHost(): TestHostSession {
  let session: TestHostSession | undefined
  beforeAll(async () => {
    session = await startTestHostSession()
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
