// Fails, naming them, when an installed page package does not accept the
// Node.js that runs this (its engines field), so a raised requirement in
// page/package-lock.json shows at install rather than as a broken build.
//   node scripts/node/check-engines.cjs page/node_modules
const { readFileSync } = require('node:fs')
const { join, resolve } = require('node:path')

const modules = resolve(process.argv[2])
const semver = require(join(modules, 'semver'))
const installed = JSON.parse(readFileSync(join(modules, '.package-lock.json'), 'utf8')).packages
const refusing = Object.entries(installed)
  .filter(([, p]) => typeof p.engines?.node === 'string')
  .filter(([, p]) => !semver.satisfies(process.version, p.engines.node, { includePrerelease: true }))
  .map(([path, p]) => `  ${path.replace(/^.*node_modules\//, '')} ${p.version}: ${p.engines.node}`)
if (refusing.length > 0) {
  console.error(`Node.js ${process.version} (${process.execPath}) is refused by:\n${refusing.join('\n')}`)
  console.error('Raise quillane_node_engines in scripts/lib/node-env.sh and the Node.js pinned in scripts/node/.')
  process.exit(1)
}
