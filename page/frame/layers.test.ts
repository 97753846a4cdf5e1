// The page's arrows point one way: the frame (shell, home, records, settings)
// → the class workspace → the widget kit (ui) → stores and repositories →
// platform → host, with the engine depending on nothing. Read from the
// imports of the shipped sources (tests and their helpers may reach across).
import { readdirSync, readFileSync } from 'node:fs'
import { dirname, join, relative, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..')
const layers = ['engine', 'platform', 'data', 'exchange', 'ui', 'frame', 'workspace'] as const
type Layer = (typeof layers)[number]

interface Edge {
  from: string
  to: string
}

function sources(layer: Layer): string[] {
  let names: string[]
  try {
    names = readdirSync(join(root, layer), { recursive: true, encoding: 'utf8' })
  } catch {
    return []
  }
  return names
    .filter((name) => /\.(ts|vue)$/.test(name) && !/\.(test|bench)\.ts$/.test(name))
    .filter((name) => !name.split('/').includes('testing'))
    .map((name) => join(root, layer, name))
}

// Every module of the page that a source imports, as a path from the page folder.
function edges(): Edge[] {
  const found: Edge[] = []
  for (const layer of layers) {
    for (const file of sources(layer)) {
      const text = readFileSync(file, 'utf8')
      for (const [, target] of text.matchAll(/(?:from|import)\s*\(?\s*'(\.[^']*)'/g)) {
        found.push({ from: relative(root, file), to: relative(root, resolve(dirname(file), target)) })
      }
    }
  }
  return found
}

// The modules a source imports statically for their values: what runs
// before it does. Type-only imports are erased; import() runs on its call.
function valueEdges(): Edge[] {
  const found: Edge[] = []
  for (const layer of layers) {
    for (const file of sources(layer)) {
      const text = readFileSync(file, 'utf8')
      for (const [, target] of text.matchAll(/^\s*import\s+(?!type\s)(?:[^'";]*?\sfrom\s*)?'(\.[^']*)'/gm)) {
        found.push({ from: relative(root, file), to: relative(root, resolve(dirname(file), target)) })
      }
    }
  }
  return found
}

const layerOf = (path: string) => path.split('/')[0]

describe('layers of the page', () => {
  const all = edges()
  const crossing = (from: Layer, to: readonly string[]) =>
    all.filter((edge) => layerOf(edge.from) === from && to.includes(layerOf(edge.to)))

  it('reads the imports it checks', () => {
    expect(all.some((edge) => edge.from === 'ui/openExportedFile.ts')).toBe(true)
  })

  it.each([
    { layer: 'engine', mayNotReach: ['platform', 'data', 'exchange', 'ui', 'frame', 'workspace', 'assets'] },
    { layer: 'platform', mayNotReach: ['engine', 'data', 'exchange', 'ui', 'frame', 'workspace'] },
    { layer: 'data', mayNotReach: ['exchange', 'ui', 'frame', 'workspace'] },
    { layer: 'exchange', mayNotReach: ['ui', 'frame', 'workspace'] },
    // The kit sits beneath every screen and knows none of them.
    { layer: 'ui', mayNotReach: ['platform', 'exchange', 'frame', 'workspace'] },
    // Screens reach the host only through data's wrappers, which answer a
    // Result; the workspace takes its widgets from the kit, not the frame.
    { layer: 'frame', mayNotReach: ['platform'] },
    { layer: 'workspace', mayNotReach: ['platform', 'frame'] },
  ] as const)('$layer imports nothing from $mayNotReach', ({ layer, mayNotReach }) => {
    expect(crossing(layer, mayNotReach)).toEqual([])
  })

  // The workbook code is most of the script; the start must not run it.
  it('reaches the workbook code at run time only through its first use', () => {
    expect(all).toContainEqual({ from: 'workspace/exchangeOnFirstUse.ts', to: 'exchange' })
    const eager = valueEdges().filter((edge) => layerOf(edge.to) === 'exchange' && layerOf(edge.from) !== 'exchange')
    expect(eager).toEqual([])
  })

  it('lets nothing but the platform call the bridge', () => {
    const callers = all.filter((edge) => edge.to === 'platform/invoke' && layerOf(edge.from) !== 'platform')
    expect(callers).toEqual([])
  })
})
