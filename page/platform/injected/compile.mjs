// Builds the scripts the host places in every page (bridge.ts, dialogs.ts,
// linkClicks.ts) into plain scripts in dist-injected/, which the host embeds
// at its build. Each is bundled with the modules it imports (the bridge's in
// bridge/) by the page's own bundler, into one script with no imports: its
// exports become plain top-level functions, which the host calls inside a
// block of its own. A script that would still import or export anything is
// refused.
import { mkdirSync, rmSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { build } from 'vite'

const here = dirname(fileURLToPath(import.meta.url))
const page = join(here, '..', '..')
const out = join(page, 'dist-injected')
// The one list of them: the host embeds every script written to dist-injected/.
const sources = ['bridge.ts', 'dialogs.ts', 'linkClicks.ts']

const bundled = async (source) => {
  const [{ output }] = await build({
    configFile: false,
    logLevel: 'warn',
    root: page,
    build: { write: false, minify: false, target: 'es2022', lib: { entry: join(here, source), formats: ['es'] } },
  })
  if (output.length !== 1) throw new Error(`${source} must bundle into one script, not ${output.length} files`)
  return output[0].code
}

rmSync(out, { recursive: true, force: true })
mkdirSync(out, { recursive: true })
for (const source of sources) {
  const script = (await bundled(source)).replace(/^export \{[^}]*\};?\n?/gm, '').trimEnd()
  if (/^\s*(import|export)\b/m.test(script)) throw new Error(`${source} must be self-contained: it imports or exports more than functions`)
  // The host declares the bridge's base and key in the same block.
  if (/^(var|let|const|function|class) (base|key)\b/m.test(script)) throw new Error(`${source} must not declare base or key at its top`)
  // The bridge goes inline into a <script> element, which this would end.
  if (/<\/script/i.test(script)) throw new Error(`${source} must not hold "</script"`)
  writeFileSync(join(out, source.replace(/\.ts$/, '.js')), script + '\n')
}
