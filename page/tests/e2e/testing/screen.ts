// Reading what a window under Xvfb shows: its place on the screen, one
// pixel's colour, and a saved screenshot.
import { execFile } from 'node:child_process'
import { promisify } from 'node:util'

const run = promisify(execFile)

export interface WindowGeometry {
  x: number
  y: number
  width: number
  height: number
}

export async function findWindow(display: string, title: string): Promise<WindowGeometry | null> {
  try {
    const { stdout } = await run('xwininfo', ['-display', display, '-name', title])
    const field = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(stdout)?.[1])
    const geometry = {
      x: field('Absolute upper-left X'),
      y: field('Absolute upper-left Y'),
      width: field('Width'),
      height: field('Height'),
    }
    return geometry.width > 1 && geometry.height > 1 ? geometry : null
  } catch {
    return null
  }
}

// The colour as "#rrggbb".
export async function pixelAt(display: string, x: number, y: number): Promise<string> {
  const { stdout } = await run('import', ['-display', display, '-window', 'root', '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-'])
  return (/#([0-9A-Fa-f]{6})/.exec(stdout)?.[0] ?? '').toLowerCase()
}

export async function screenshot(display: string, area: WindowGeometry, file: string): Promise<void> {
  const crop = `${area.width}x${area.height}+${area.x}+${area.y}`
  await run('import', ['-display', display, '-window', 'root', '-crop', crop, '+repage', file])
}
