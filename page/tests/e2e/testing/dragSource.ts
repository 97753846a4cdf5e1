// Drags addresses onto the real window over the X drag protocol, as a file
// manager drags a file or a browser a link (see dragSource.py).
import { execFile } from 'node:child_process'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { promisify } from 'node:util'

const run = promisify(execFile)
const helper = join(dirname(fileURLToPath(import.meta.url)), 'dragSource.py')

export interface DragReport {
  /** What the window read of the drag's data, by type. */
  asked: string[]
  /** The window's answer: the action it takes, 0 for none; null when it gave none. */
  answered: number | null
  end: 'dropped' | 'refused' | 'no target'
}

/** One drag of `uris` to the screen point (x, y), dropped there if the window there takes it. */
export async function dragOnto(display: string, x: number, y: number, uris: string[]): Promise<DragReport> {
  const { stdout } = await run('/usr/bin/python3', [helper, String(x), String(y), ...uris], {
    env: { PATH: process.env.PATH, DISPLAY: display },
    timeout: 60000,
  })
  const report: DragReport = { asked: [], answered: null, end: 'no target' }
  for (const line of stdout.split('\n').filter(Boolean)) {
    const said = JSON.parse(line) as { asked?: string; answered?: number; end?: DragReport['end'] }
    if (said.asked !== undefined) report.asked.push(said.asked)
    if (said.answered !== undefined) report.answered = said.answered
    if (said.end !== undefined) report.end = said.end
  }
  return report
}
