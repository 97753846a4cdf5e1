// The shipped program under a virtual display, on a home folder the test
// chooses: started with its output kept, waited on, and stopped. The one
// launcher of the real program for every test level.
import { spawn, type ChildProcess } from 'node:child_process'
import { existsSync, mkdirSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

export const repository = resolve(dirname(fileURLToPath(import.meta.url)), '../../..')
export const program = join(repository, 'build/host/quillane')

export interface ProgramRun {
  child: ChildProcess
  output(): string
  /** Ends the program with SIGTERM if it still runs, and waits for its end. */
  stop(): Promise<void>
}

/** The user's configuration, data and cache folders, all under `home`. */
export function userFolders(home: string): NodeJS.ProcessEnv {
  return { XDG_CONFIG_HOME: join(home, 'config'), XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache') }
}

/**
 * The program with HOME at `home` and a private runtime folder in it, on
 * `display`; `env` adds to those (and PATH), nothing else of the test's own
 * environment reaches it.
 */
export function launchProgram(home: string, display: string, env: NodeJS.ProcessEnv = {}, binary = program): ProgramRun {
  const runtime = join(home, 'runtime')
  if (!existsSync(runtime)) mkdirSync(runtime, { recursive: true, mode: 0o700 })
  const child = spawn(binary, [], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { PATH: process.env.PATH, HOME: home, DISPLAY: display, XDG_RUNTIME_DIR: runtime, ...env },
  })
  let output = ''
  child.stdout!.on('data', (chunk: Buffer) => (output += chunk.toString()))
  child.stderr!.on('data', (chunk: Buffer) => (output += chunk.toString()))
  return {
    child,
    output: () => output,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return
      const exited = new Promise((done) => child.once('exit', done))
      child.kill('SIGTERM')
      await exited
    },
  }
}

/**
 * Polls `probe` until it answers something (a throw counts as nothing yet),
 * failing early once `run` has ended and after `timeoutMs`; `detail` adds to
 * the timeout's message.
 */
export async function until<T>(
  what: string,
  probe: () => T | null | undefined | false | Promise<T | null | undefined | false>,
  { run, timeoutMs = 30000, detail }: { run?: ProgramRun; timeoutMs?: number; detail?: () => Promise<string> } = {},
): Promise<T> {
  const started = Date.now()
  for (;;) {
    if (run && run.child.exitCode !== null) throw new Error(`the program ended (${run.child.exitCode}) before ${what}: ${run.output()}`)
    const value = await Promise.resolve().then(probe).catch(() => null)
    if (value) return value
    if (Date.now() - started > timeoutMs) {
      const more = detail ? `\n${await detail().catch(() => '')}` : ''
      throw new Error(`timed out waiting for ${what}${more}\n${run?.output() ?? ''}`)
    }
    await new Promise((done) => setTimeout(done, 250))
  }
}
