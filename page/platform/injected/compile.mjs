// Compiles the scripts the host places in every page (bridge.ts, dialogs.ts,
// linkClicks.ts) into plain scripts in dist-injected/, which the host embeds
// at its build. Each file's types are stripped; its exports become plain
// top-level functions, which the host calls inside a block of its own. A file
// that would need anything at run time beyond itself is refused.
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import ts from 'typescript'

const here = dirname(fileURLToPath(import.meta.url))
const out = join(here, '..', '..', 'dist-injected')
// The one list of them: the host embeds every script written to dist-injected/.
const sources = ['bridge.ts', 'dialogs.ts', 'linkClicks.ts']

rmSync(out, { recursive: true, force: true })
mkdirSync(out, { recursive: true })
for (const source of sources) {
  const { outputText } = ts.transpileModule(readFileSync(join(here, source), 'utf8'), {
    fileName: source,
    compilerOptions: { target: ts.ScriptTarget.ES2022, module: ts.ModuleKind.ESNext, verbatimModuleSyntax: true },
  })
  const script = outputText
    .replace(/^export (function|const) /gm, '$1 ')
    .replace(/^export \{\};?\n?/gm, '')
    .trimEnd()
  if (/^\s*(import|export)\b/m.test(script)) throw new Error(`${source} must be self-contained: it imports or exports more than functions`)
  // The bridge goes inline into a <script> element, which this would end.
  if (/<\/script/i.test(script)) throw new Error(`${source} must not hold "</script"`)
  writeFileSync(join(out, source.replace(/\.ts$/, '.js')), script + '\n')
}
