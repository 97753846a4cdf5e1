// Runs inside the window's page once it has loaded; answers one JSON report.
const ipc = globalThis.__QUILLANE_IPC__
const db = 'sqlite:seating.db'
const report = {
  title: document.title,
  lang: document.documentElement.lang,
  app: document.querySelector('#app') !== null,
  origin: location.origin,
  bridge: typeof ipc?.invoke === 'function',
}
const attempt = async (call) => {
  try {
    return { fulfilled: await call() }
  } catch (failure) {
    return { rejected: typeof failure === 'string' ? failure : 'not a text: ' + String(failure) }
  }
}
report.load = await attempt(() => ipc.invoke('plugin:sql|load', { db }, {}))
report.tables = await attempt(async () =>
  (await ipc.invoke('plugin:sql|select', {
    db,
    query: "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
    values: [],
  }, {})).map((row) => row.name))
report.unknownCommand = await attempt(() => ipc.invoke('plugin:nope|x', {}, {}))
report.applicationCommand = await attempt(() => ipc.invoke('x', {}, {}))
report.bytesAnswer = await attempt(async () => {
  const bytes = new Uint8Array(await ipc.invoke('probe-bytes', {}, {}))
  return { length: bytes.length, intact: bytes.every((value, index) => value === index) }
})
// Bytes as the body: they cross to the host, which reads no arguments from them.
report.bytesBody = await attempt(() => ipc.invoke('plugin:sql|select', new Uint8Array([1, 2, 3]), {}))

// The permission set: a name outside it is refused before anything runs, whatever
// the call carries; the granted file and opener commands keep to their scopes.
report.permissions = { refused: {} }
for (const name of ['plugin:window|set_title', 'plugin:window|close', 'plugin:fs|remove', 'plugin:dialog|confirm'])
  report.permissions.refused[name] = await attempt(() => ipc.invoke(name, { label: 'main', title: 'x', path: '/tmp/x' }, {}))
report.permissions.database = await attempt(async () =>
  new Uint8Array(await ipc.invoke('plugin:fs|read_file', { path: 'seating.db', options: { baseDir: 14 } }, {})).length)
report.permissions.unpicked = await attempt(() => ipc.invoke('plugin:fs|read_file', { path: '/etc/hostname' }, {}))
report.permissions.unpickedWrite = await attempt(() => ipc.invoke('plugin:fs|write_file', new Uint8Array([1, 2]),
  { path: encodeURIComponent('/tmp/quillane-probe-not-picked'), options: 'undefined' }))
report.permissions.fileUrl = await attempt(() => ipc.invoke('plugin:opener|open_url', { url: 'file:///etc/hostname' }, {}))
report.permissions.openPath = await attempt(() => ipc.invoke('plugin:opener|open_path', { path: '/etc/hostname' }, {}))
// The dialog service's page script has taken over alert (calling it would open a real message box).
report.permissions.alertRedirected = typeof window.alert === 'function' && !/\[native code\]/.test(String(window.alert))

// Bad input straight at both schemes: each gets an answer and the window lives on.
const status = async (url, init) => {
  try {
    return (await fetch(url, init)).status
  } catch (failure) {
    return 'failed: ' + String(failure)
  }
}
const ipcBase = 'quillane-ipc://localhost/'
const handler = window.webkit.messageHandlers.quillane
const message = async (value) => {
  try {
    return (await handler.postMessage(value))[0]
  } catch (failure) {
    return 'failed: ' + String(failure)
  }
}
report.badInput = {
  messageNotAList: await message(42),
  messageBodyNotText: await message([encodeURIComponent('plugin:sql|select'), {}, { db }]),
  messageWithoutKey: await message([encodeURIComponent('plugin:sql|select'), {}, JSON.stringify({ db, query: 'SELECT 1', values: [] })]),
  noKey: await status(ipcBase + encodeURIComponent('plugin:sql|select'), {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"db":"sqlite:seating.db"}' }),
  wrongKey: await status(ipcBase + encodeURIComponent('plugin:sql|load'), {
    method: 'POST', headers: { 'Quillane-Invoke-Key': 'guess' }, body: new Uint8Array(4 * 1024 * 1024) }),
  brokenEscape: await status(ipcBase + '%E0%A4%A', { method: 'GET' }),
  outsideAsset: await status('/../../etc/passwd'),
  nulAsset: await status('/assets/%00.js'),
}
// Arguments nested deeper than the host takes, through the script message channel.
report.deepNesting = await attempt(() => {
  let values = [1]
  for (let level = 0; level < 1000; level++) values = [values]
  return ipc.invoke('plugin:sql|select', { db, query: 'SELECT 1', values }, {})
})
report.afterBadInput = await attempt(() => ipc.invoke('plugin:sql|select', { db, query: 'SELECT 1 AS one', values: [] }, {}))

// 200 sequential round trips of a small select, as the page makes them. The
// page's clock ticks in whole milliseconds, so they are timed in 20 runs of 10.
const runs = []
for (let run = 0; run < 20; run++) {
  const started = performance.now()
  for (let i = 0; i < 10; i++) await ipc.invoke('plugin:sql|select', { db, query: 'SELECT 1 AS one', values: [] }, {})
  runs.push((performance.now() - started) / 10)
}
runs.sort((a, b) => a - b)
report.roundTripMedianMs = (runs[9] + runs[10]) / 2
return JSON.stringify(report)
