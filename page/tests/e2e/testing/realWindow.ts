// The shipped program in a real window under Xvfb, driven as a teacher
// drives it: the test finds what the window shows through its accessible tree
// (AT-SPI, see accessibleTree.py) and presses and types through the X server
// (xdotool), so every click and key reaches the program as real input.
import { execFile, spawn, type ChildProcess } from 'node:child_process'
import { dirname, join } from 'node:path'
import { createInterface } from 'node:readline'
import { fileURLToPath } from 'node:url'
import { promisify } from 'node:util'
import { launchProgram, repository, until, type ProgramRun } from '../../testing/program'

export { program, repository, type ProgramRun } from '../../testing/program'

const run = promisify(execFile)
const here = dirname(fileURLToPath(import.meta.url))
const closeWindowHelper = join(repository, 'build/host/tests/smoke/quillane_close_window')
// Debian's Python, which has the GObject bindings (a user's own Python may not).
const python = '/usr/bin/python3'

/** A private session bus: the program and the tree reader meet on its accessibility bus. */
export interface SessionBus {
  address: string
  stop(): Promise<void>
}

export function startSessionBus(display: string): Promise<SessionBus> {
  return new Promise((done, fail) => {
    const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { PATH: process.env.PATH, DISPLAY: display },
    })
    let seen = ''
    daemon.stdout!.on('data', (chunk: Buffer) => {
      seen += chunk.toString()
      if (!seen.includes('\n')) return
      done({
        address: seen.trim(),
        async stop() {
          if (daemon.exitCode !== null) return
          const exited = new Promise((resolved) => daemon.once('exit', resolved))
          daemon.kill('SIGTERM')
          await exited
        },
      })
    })
    daemon.once('error', fail)
    daemon.once('exit', (code) => fail(new Error(`dbus-daemon ended with ${code}`)))
  })
}

export interface Accessible {
  role: string
  name: string
  text: string
  x: number
  y: number
  width: number
  height: number
  checked: boolean
  selected: boolean
  focused: boolean
}

export interface Query {
  role?: string
  /** Compared with the accessible name, or with the text when `field` is "text". */
  name?: string
  match?: 'exact' | 'contains'
  field?: 'name' | 'text'
}

/** One reader of the accessible tree, answering one request at a time. */
class AccessibleTree {
  private readonly child: ChildProcess
  private readonly waiting: ((line: string) => void)[] = []
  private readonly ready: Promise<void>

  constructor(env: NodeJS.ProcessEnv) {
    this.child = spawn(python, [join(here, 'accessibleTree.py')], { stdio: ['pipe', 'pipe', 'inherit'], env })
    const lines = createInterface({ input: this.child.stdout! })
    let started!: () => void
    this.ready = new Promise((done) => (started = done))
    let first = true
    lines.on('line', (line) => {
      if (first) {
        first = false
        started()
        return
      }
      this.waiting.shift()?.(line)
    })
  }

  async ask(request: object): Promise<{ ok: boolean; items?: Accessible[]; lines?: string[]; error?: string }> {
    await this.ready
    const answer = new Promise<string>((done) => this.waiting.push(done))
    this.child.stdin!.write(`${JSON.stringify(request)}\n`)
    return JSON.parse(await answer)
  }

  async stop(): Promise<void> {
    if (this.child.exitCode !== null) return
    const exited = new Promise((done) => this.child.once('exit', done))
    this.child.stdin!.end()
    await exited
  }
}

/**
 * The program with a user's folders all under `home`, as a first start on a
 * fresh account; `env` adds to its environment.
 */
export function startProgram(home: string, display: string, bus: SessionBus, env: NodeJS.ProcessEnv = {}): ProgramRun {
  return launchProgram(home, display, { DBUS_SESSION_BUS_ADDRESS: bus.address, LANG: 'C.UTF-8', ...env })
}

export class WindowDriver {
  private readonly tree: AccessibleTree
  private readonly env: NodeJS.ProcessEnv

  constructor(
    readonly display: string,
    bus: SessionBus,
    private readonly running: () => ProgramRun,
  ) {
    // xdotool reads the text it types in the locale's encoding.
    this.env = { PATH: process.env.PATH, DISPLAY: display, DBUS_SESSION_BUS_ADDRESS: bus.address, LC_ALL: 'C.UTF-8' }
    this.tree = new AccessibleTree(this.env)
  }

  async stop(): Promise<void> {
    await this.tree.stop()
  }

  async find(query: Query): Promise<Accessible[]> {
    const answer = await this.tree.ask({ op: 'find', app: 'quillane', ...query })
    if (!answer.ok) throw new Error(`the accessible tree could not be read: ${answer.error}`)
    return answer.items ?? []
  }

  /** The tree as indented lines, for a failure message. */
  async dump(): Promise<string> {
    const answer = await this.tree.ask({ op: 'dump', app: 'quillane' })
    return (answer.lines ?? []).join('\n')
  }

  /** Polls until `probe` answers something; fails early when the program has ended. */
  until<T>(what: string, probe: () => Promise<T | null | undefined | false>, timeoutMs = 30000): Promise<T> {
    return until(what, probe, { run: this.running(), timeoutMs, detail: () => this.dump() })
  }

  /** The one element the query names, once it is shown. */
  async waitFor(query: Query, timeoutMs?: number): Promise<Accessible> {
    return this.until(
      describeQuery(query),
      async () => {
        const items = (await this.find(query)).filter((item) => item.width > 0 && item.height > 0)
        return items.length > 0 ? items[0] : null
      },
      timeoutMs,
    )
  }

  /**
   * The element once it is shown and has stopped moving: two reads in a row
   * give the same place and size, so a dialog still growing in is not clicked
   * where it will not be.
   */
  async waitForStill(query: Query, timeoutMs?: number): Promise<Accessible> {
    let last: Accessible | null = null
    return this.until(
      `${describeQuery(query)} to stand still`,
      async () => {
        const item = (await this.find(query)).find((found) => found.width > 0 && found.height > 0) ?? null
        const still =
          item !== null &&
          last !== null &&
          item.x === last.x &&
          item.y === last.y &&
          item.width === last.width &&
          item.height === last.height
        last = item
        return still ? item : null
      },
      timeoutMs,
    )
  }

  async waitUntilGone(query: Query, timeoutMs?: number): Promise<void> {
    await this.until(`${describeQuery(query)} to go`, async () => (await this.find(query)).length === 0, timeoutMs)
  }

  async waitForText(text: string, timeoutMs?: number): Promise<Accessible> {
    return this.waitFor({ name: text, field: 'text', match: 'contains' }, timeoutMs)
  }

  private async xdotool(...args: string[]): Promise<void> {
    await run('xdotool', args, { env: this.env })
  }

  /**
   * A left click in the middle of what the query names (its first line, for a
   * tall one), made once. A notice lying over that point would take the
   * click, so that is a fault of the program, reported as such.
   */
  async click(query: Query): Promise<Accessible> {
    const target = await this.waitForStill(query)
    const covering = await this.noticeOver(target)
    if (covering) throw new Error(`a notice lies over ${target.role} "${target.name}": ${JSON.stringify(covering)}`)
    await this.clickAt(target)
    return target
  }

  private async clickAt(target: Accessible): Promise<void> {
    const { x, y } = clickPoint(target)
    await this.xdotool('mousemove', String(x), String(y), 'click', '1')
  }

  /** The notices shown, as the accessible tree has them. */
  async notices(): Promise<Accessible[]> {
    const answer = await this.tree.ask({ op: 'toasts', app: 'quillane' })
    return answer.items ?? []
  }

  private async noticeOver(target: Accessible): Promise<Accessible | undefined> {
    const { x, y } = clickPoint(target)
    return (await this.notices()).find(
      (notice) => x >= notice.x && x < notice.x + notice.width && y >= notice.y && y < notice.y + notice.height,
    )
  }

  /**
   * The pointer crosses the notices from side to side and rests on the front
   * one, as when a teacher reads it.
   */
  async restOnNotices(): Promise<void> {
    const [front] = (await this.notices()).sort((a, b) => a.y - b.y)
    if (!front) return
    const y = String(Math.round(front.y + Math.min(front.height / 2, 16)))
    await this.xdotool('mousemove', String(front.x - 30), y)
    for (let step = 0; step <= 8; step++) {
      await this.xdotool('mousemove', String(Math.round(front.x - 30 + ((front.width + 60) * step) / 8)), y)
    }
    await this.xdotool('mousemove', String(Math.round(front.x + front.width / 2)), y)
  }

  /** Gives the window this size, and waits until the page inside it has it too. */
  async resize(width: number, height: number): Promise<void> {
    await this.xdotool('search', '--onlyvisible', '--name', '^Quillane$', 'windowsize', String(width), String(height))
    await this.until(`the page at ${width} × ${height}`, async () => {
      const [page] = await this.find({ role: 'document web' })
      return page !== undefined && page.width === width && page.height === height
    })
  }

  async press(buttonName: string): Promise<void> {
    await this.click({ role: 'push button', name: buttonName })
  }

  /** Presses a button that opens something, once, and waits until that is shown. */
  async pressToOpen(buttonName: string, opened: Query): Promise<Accessible> {
    await this.press(buttonName)
    return this.waitFor(opened)
  }

  /**
   * Clicks into a field, clears it and types the text as keystrokes, until
   * the field shows exactly that text. A character outside the keyboard map
   * is typed through a key that xdotool maps on the fly; on a busy machine
   * the program can read such a key before the new map, so a field that
   * shows something else is typed again.
   */
  async fill(query: Query, text: string): Promise<void> {
    const field = await this.waitForStill(query)
    const sameField = (item: Accessible) =>
      item.x === field.x && item.y === field.y && item.width === field.width && item.height === field.height
    let shown = ''
    for (let attempt = 0; attempt < 3; attempt++) {
      await this.clickAt(field)
      await this.xdotool('key', '--clearmodifiers', 'ctrl+a')
      await this.xdotool('key', 'BackSpace')
      if (text !== '') await this.xdotool('type', '--delay', '40', text)
      const typed = await this.until(
        `"${text}" in ${describeQuery(query)}`,
        async () => {
          const found = (await this.find({ role: field.role })).find(sameField)
          shown = found?.text ?? ''
          return shown === text
        },
        3000,
      ).catch(() => false)
      if (typed) return
    }
    throw new Error(`${describeQuery(query)} shows "${shown}" after typing "${text}"`)
  }

  async key(...keys: string[]): Promise<void> {
    await this.xdotool('key', ...keys)
  }

  /**
   * Answers the native save dialog: finds its name field by the proposed
   * name, types the full path over it and confirms with the Enter key.
   */
  async answerSaveDialog(proposedName: string, path: string): Promise<void> {
    await this.waitFor({ role: 'file chooser' })
    await this.fill({ role: 'text', field: 'text', name: proposedName }, path)
    await this.key('Return')
    await this.waitUntilGone({ role: 'file chooser' })
  }

  /** Asks the window to close as a window manager's close button does. */
  async closeWindow(title = 'Quillane'): Promise<void> {
    await run(closeWindowHelper, [title], { env: this.env })
  }
}

function clickPoint(target: Accessible): { x: number; y: number } {
  return { x: Math.round(target.x + target.width / 2), y: Math.round(target.y + Math.min(target.height / 2, 16)) }
}

function describeQuery(query: Query): string {
  return `${query.role ?? 'anything'} ${query.field === 'text' ? 'showing' : 'named'} "${query.name ?? ''}"`
}
