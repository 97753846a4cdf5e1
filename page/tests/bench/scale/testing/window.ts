// Starts the real program under a virtual display, on a fresh home folder
// whose data folder holds a given seating.db (or none), with the webview's
// remote inspector open on a loopback port, and stops it again.
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { launchProgram, userFolders } from '../../../testing/program'
import type { VirtualDisplay } from '../../../testing/xvfb'
import { processTree } from './memory'
import { freePort, InspectorSession } from '../../../testing/inspector'
import { probeScript } from './probe'

export interface RunningWindow {
  pid: number
  // Date.now() when the program was started.
  startedAt: number
  page: InspectorSession & { fresh(): Promise<void> }
  stop(): Promise<void>
}

export async function startWindow(program: string, display: VirtualDisplay, database: string | null): Promise<RunningWindow> {
  const home = mkdtempSync(join(tmpdir(), 'quillane-scale-'))
  const dataFolder = join(home, 'config/com.quillane.app')
  mkdirSync(dataFolder, { recursive: true })
  if (database) copyFileSync(database, join(dataFolder, 'seating.db'))
  const address = `127.0.0.1:${await freePort()}`
  const startedAt = Date.now()
  const run = launchProgram(home, display.display, { ...userFolders(home), WEBKIT_INSPECTOR_HTTP_SERVER: address }, program)
  const { child } = run
  const stop = async () => {
    const tree = child.pid ? processTree(child.pid) : []
    await run.stop()
    // The webview's processes end a moment after the program and may still write their caches.
    const alive = (pid: number) => {
      try {
        return !readFileSync(`/proc/${pid}/stat`, 'utf8').includes(') Z ')
      } catch {
        return false
      }
    }
    for (let wait = 0; wait < 100 && tree.some(alive); wait++) await new Promise((done) => setTimeout(done, 100))
    rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 })
  }
  try {
    const inspector = await InspectorSession.connect(address)
    // The view starts blank and then loads the program's page; a reload
    // starts a document without the probe.
    const loaded = async () => {
      for (;;) {
        const shown = await inspector.evaluate<string>(`location.protocol + ' ' + document.readyState + ' ' + typeof window.__scale`, 2000).catch(() => '')
        if (shown.startsWith('quillane:') && !shown.includes('loading') && shown.endsWith('undefined')) break
        if (child.exitCode !== null) throw new Error(`the program ended with ${child.exitCode}`)
        await new Promise((done) => setTimeout(done, 20))
      }
      await inspector.evaluate(probeScript)
    }
    await loaded()
    const page = Object.assign(inspector, {
      async fresh() {
        await inspector.evaluate(`(location.hash = '#/', setTimeout(() => location.reload(), 0), 0)`)
        await loaded()
      },
    })
    return { pid: child.pid!, startedAt, page, stop }
  } catch (failure) {
    await stop()
    throw new Error(`the window did not come up: ${String(failure)}\n${run.output()}`, { cause: failure })
  }
}
