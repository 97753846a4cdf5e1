// Checks the probe's report of its page (argument 1, JSON) and of its window
// (argument 2, JSON); prints each failed check and exits 1 when there is one.
const report = JSON.parse(process.argv[2])
const window = JSON.parse(process.argv[3])
const failures = []
const check = (ok, what) => { if (!ok) failures.push(what) }
const isStatus = (value) => typeof value === 'number' && value >= 200 && value < 600

check(report.title === 'Quillane', `title is ${report.title}`)
check(report.lang === 'zh-CN', `document language is ${report.lang}`)
check(report.app, 'the document has no #app')
check(report.origin === 'quillane://localhost', `page origin is ${report.origin}`)
check(report.bridge, 'the bridge script did not define __QUILLANE_IPC__')
check(report.load?.fulfilled === 'sqlite:seating.db', `load answered ${JSON.stringify(report.load)}`)
for (const table of ['classes', 'students', 'exclusions', 'seating_records', 'seating_rule_configs'])
  check(report.tables?.fulfilled?.includes(table), `table ${table} missing after the first load`)
check(report.unknownCommand?.rejected === 'Command plugin:nope|x not allowed by ACL',
  `an unknown plugin command answered ${JSON.stringify(report.unknownCommand)}`)
const permissions = report.permissions ?? {}
for (const [name, answer] of Object.entries(permissions.refused ?? {}))
  check(answer?.rejected === `Command ${name} not allowed by ACL`, `${name} answered ${JSON.stringify(answer)}`)
check(Object.keys(permissions.refused ?? {}).length === 4, 'the refused commands were not tried')
check(permissions.database?.fulfilled > 0, `reading seating.db with base directory 14 answered ${JSON.stringify(permissions.database)}`)
check(permissions.unpicked?.rejected === 'forbidden path: /etc/hostname',
  `reading a file never picked answered ${JSON.stringify(permissions.unpicked)}`)
check(permissions.unpickedWrite?.rejected === 'forbidden path: /tmp/quillane-probe-not-picked',
  `writing a file never picked answered ${JSON.stringify(permissions.unpickedWrite)}`)
check(permissions.fileUrl?.rejected === 'Not allowed to open url file:///etc/hostname',
  `opening a file: URL answered ${JSON.stringify(permissions.fileUrl)}`)
check(permissions.openPath?.rejected === 'Not allowed to open path /etc/hostname',
  `opening a file never saved answered ${JSON.stringify(permissions.openPath)}`)
check(permissions.alertRedirected === true, 'window.alert was not redirected to the dialog service')
check(report.applicationCommand?.rejected === 'Command x not found',
  `an application command answered ${JSON.stringify(report.applicationCommand)}`)
check(typeof report.bytesBody?.rejected === 'string' && report.bytesBody.rejected.includes('invalid args'),
  `a call with a bytes body answered ${JSON.stringify(report.bytesBody)}`)
check(report.bytesAnswer?.fulfilled?.length === 256 && report.bytesAnswer.fulfilled.intact,
  `a byte answer arrived as ${JSON.stringify(report.bytesAnswer)}`)
for (const [name, status] of Object.entries(report.badInput ?? {}))
  check(isStatus(status), `bad input ${name} got ${status}`)
check(report.badInput?.noKey >= 400, `a call without the key answered ${report.badInput?.noKey}`)
check(report.badInput?.wrongKey >= 400, `a call with a wrong key answered ${report.badInput?.wrongKey}`)
check(report.badInput?.messageNotAList === 400 && report.badInput?.messageBodyNotText === 400,
  'a malformed script message was not answered 400')
check(report.badInput?.messageWithoutKey === 403, `a script message without the key answered ${report.badInput?.messageWithoutKey}`)
check(report.badInput?.outsideAsset === 200 && report.badInput?.nulAsset === 200, 'odd asset paths did not get the document')
check(report.deepNesting?.rejected === 'the arguments of plugin:sql|select are nested more than 256 levels deep',
  `arguments nested 1000 levels deep answered ${JSON.stringify(report.deepNesting)}`)
check(report.afterBadInput?.fulfilled?.[0]?.one === 1, `after bad input: ${JSON.stringify(report.afterBadInput)}`)
check(typeof report.roundTripMedianMs === 'number', 'no round-trip figure')

// The window was asked to shrink to 400 x 300 before this was read.
check(window.title === 'Quillane', `window title is ${window.title}`)
check(window.width === 900 && window.height === 600, `the window shrank to ${window.width} x ${window.height}`)
check(window.resizable, 'the window is not resizable')
check(window.icon.join('x') === '32x32x4', `the window icon is ${window.icon.join('x')}`)
check(window.focus, 'the window did not take the focus')

for (const failure of failures) console.log(`FAIL: ${failure}`)
process.exit(failures.length ? 1 : 0)
