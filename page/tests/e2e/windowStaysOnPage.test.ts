// The real window shows the program's own page and nothing else. A file or a
// link dragged onto it, and a script that sends the page elsewhere, leave the
// page as the teacher had it, with what was typed in it; the window reads
// nothing of what is dropped and fetches nothing.
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { createServer, type Server } from 'node:http'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { pathToFileURL } from 'node:url'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { freePort, InspectorSession } from '../testing/inspector'
import { until } from '../testing/program'
import { startXvfb, type VirtualDisplay } from '../testing/xvfb'
import { dragOnto } from './testing/dragSource'
import { program, startProgram, startSessionBus, WindowDriver, type ProgramRun, type SessionBus } from './testing/realWindow'

// A slow machine may take a while for its first webview process.
const startBudgetMs = 120000
const className = '初一(2)班'
const nameField = { role: 'entry', name: '班级名称', match: 'contains' } as const
const pageOrigin = 'quillane://localhost'

let xvfb: VirtualDisplay
let bus: SessionBus
let home: string
let running: ProgramRun
let window: WindowDriver
let page: InspectorSession
// What the window asked of a web server of its own address.
let server: Server
let web: string
const fetched: string[] = []

beforeAll(async () => {
  if (!existsSync(program)) throw new Error(`the program is not built: ${program}`)
  xvfb = await startXvfb()
  bus = await startSessionBus(xvfb.display)
  home = mkdtempSync(join(tmpdir(), 'quillane-stays-'))
  server = createServer((request, answer) => {
    fetched.push(request.url ?? '')
    answer.end('<p>elsewhere</p>')
  })
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done))
  web = `http://127.0.0.1:${(server.address() as { port: number }).port}`
  const inspector = `127.0.0.1:${await freePort()}`
  running = startProgram(home, xvfb.display, bus, { WEBKIT_INSPECTOR_HTTP_SERVER: inspector })
  window = new WindowDriver(xvfb.display, bus, () => running)
  await window.waitForText('还没有班级', startBudgetMs)
  page = await InspectorSession.connect(inspector)
}, startBudgetMs + 60000)

afterAll(async () => {
  page?.close()
  await running?.stop()
  await window?.stop()
  await bus?.stop()
  await xvfb?.stop()
  await new Promise((done) => server?.close(done))
  if (home) rmSync(home, { recursive: true, force: true })
})

/** The program's page is still shown, with the typed name in its dialog. */
async function expectPageKept(): Promise<void> {
  expect(await page.evaluate<string>('location.href', 10000)).toMatch(new RegExp(`^${pageOrigin}/`))
  const [field] = await window.find(nameField)
  expect(field?.text).toBe(className)
}

describe('the window stays on its page', () => {
  it('holds a class name typed into the new-class dialog', async () => {
    await window.pressToOpen('新建班级', { role: 'dialog', name: '新建班级' })
    await window.fill(nameField, className)
  })

  const roster = () => {
    const file = join(home, '学生名单.csv')
    writeFileSync(file, '学号,姓名,性别\n01,王小明,男\n')
    return pathToFileURL(file).href
  }
  it.each([
    ['a system file', () => 'file:///etc/passwd'],
    ['a roster as .csv', roster],
    ['a web link', () => `${web}/dropped`],
  ])('refuses %s dropped on it, and reads nothing of it', async (_what, uri) => {
    // Onto the dialog's title, where no field takes text.
    const dialog = await window.waitFor({ role: 'dialog', name: '新建班级' })
    const report = await dragOnto(xvfb.display, dialog.x + 40, dialog.y + 20, [uri()])
    expect(report).toEqual({ asked: [], answered: 0, end: 'refused' })
    await expectPageKept()
  })

  it.each([
    ['an address set by script', 'script', (to: string) => `location.href = '${to}'`],
    [
      'a link clicked',
      'link',
      (to: string) => `Object.assign(document.body.appendChild(document.createElement('a')), { href: '${to}' }).click()`,
    ],
    ['a new window', 'popup', (to: string) => `window.open('${to}')`],
  ])('refuses %s that leads away, and stays', async (_what, path, script) => {
    const to = `${web}/${path}`
    await page.evaluate(`(${script(to)}, 0)`, 10000, { userGesture: true })
    const refused = () => running.output().split('\n').some((line) => line.includes('refused') && line.endsWith(to))
    await until(`the window to refuse ${to}`, refused, { run: running })
    await expectPageKept()
  })

  it('fetched nothing from elsewhere, and the page still works', async () => {
    expect(fetched).toEqual([])
    await window.press('创建')
    await window.waitUntilGone({ role: 'dialog', name: '新建班级' })
    // The new card opens from the button that holds its name.
    await window.waitFor({ role: 'push button', name: className })
  })
})
