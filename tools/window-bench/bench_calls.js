// Runs in the window's page once the home page is drawn; `mode` and `key`
// are its arguments. Answers the JSON text of the figures.
const bench = (what) => window.webkit.messageHandlers.bench.postMessage([what])
const channel = window.webkit.messageHandlers.quillane
const base = 'quillane-ipc://localhost/'
const db = 'sqlite:bench.db'
const selectPath = encodeURIComponent('plugin:sql|select')
const headers = { 'Content-Type': 'application/json', 'Quillane-Invoke-Key': key }
const smallBody = JSON.stringify({ db, query: 'SELECT 1', values: [] })
const largeQuery = 'SELECT id, name, note FROM large ORDER BY id'
const largeRows = 100000
const warmUp = 100
const calls = 1000

const stats = (list) => {
  const sorted = [...list].sort((a, b) => a - b)
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]
  return { n: sorted.length, median: at(0.5), p95: at(0.95), mean: sorted.reduce((s, v) => s + v, 0) / sorted.length }
}

// One call at a time. The page's clock ticks in whole milliseconds, so each
// call's round trip is read on the host's clock: from one call's arrival to
// the next one's, which the page sends as soon as the answer is in. The
// host's own time for the same calls comes from its "bench" handler too.
const intervals = (arrivals) => arrivals.slice(1).map((at, i) => (at - arrivals[i]) / 1000)
const series = async (call) => {
  for (let i = 0; i < warmUp; i++) await call()
  await bench('host-times')
  const started = performance.now()
  for (let i = 0; i <= calls; i++) await call()
  const pageMs = (performance.now() - started) / (calls + 1)
  const host = await bench('host-times')
  const arrivals = host.messageArrivals.length > calls ? host.messageArrivals : host.fetchArrivals
  return {
    roundTripMs: stats(intervals(arrivals)),
    pageMeanMs: pageMs,
    hostUs: {
      message: host.message.length ? stats(host.message) : null,
      fetch: host.fetch.length ? stats(host.fetch) : null,
      untilPosted: host.messageUntilPosted.length ? stats(host.messageUntilPosted) : null,
      afterPosted: host.messageAfterPosted.length ? stats(host.messageAfterPosted) : null,
      // Calls whose answer came back through the event loop, not in the turn they arrived in.
      postedShare: host.message.length ? host.messageUntilPosted.length / host.message.length : null,
    },
  }
}

const check = (rows) => {
  if (!Array.isArray(rows) || rows.length !== 1 || rows[0]['1'] !== 1) throw new Error('unexpected answer ' + JSON.stringify(rows))
}
// The bridge's wire format (docs/ipc.md): one text each way.
const messageHeaders = JSON.stringify(headers)
const byMessage = async (path, body) => {
  const reply = await channel.postMessage(path + '\n' + messageHeaders + '\n' + body)
  const typeAt = reply.indexOf('\n') + 1
  const payloadAt = reply.indexOf('\n', typeAt) + 1
  const status = Number(reply.slice(0, typeAt - 1))
  const payload = reply.slice(payloadAt)
  if (status !== 200) throw new Error('status ' + status + ': ' + payload)
  return JSON.parse(payload)
}
const byFetch = async (path, body) => {
  const response = await fetch(base + path, { method: 'POST', headers, body })
  if (!response.ok) throw new Error('status ' + response.status + ': ' + (await response.text()))
  return response.json()
}

// The peak memory of the UI process is set back just before the call.
const large = async (call) => {
  const before = await bench('mem-reset')
  const started = performance.now()
  const rows = await call()
  const ms = performance.now() - started
  const after = await bench('mem-peak')
  if (!Array.isArray(rows) || rows.length !== largeRows) throw new Error('large answer has ' + rows?.length + ' rows')
  return { ms, riseMiB: (after.hwm_kib - before.rss_kib) / 1024, reset: before.reset, bytes: JSON.stringify(rows).length }
}

const result = { performanceNowStep: null }
{
  // How finely the page's clock ticks, so the figures can be read against it.
  let step = Infinity
  for (let i = 0, last = performance.now(); i < 2000; i++) {
    const now = performance.now()
    if (now > last) step = Math.min(step, now - last)
    last = now
  }
  result.performanceNowStep = step
}

// Both pages are still settling after their first frame (fonts, layout, the
// engine's tiers), and the first series run in a page is the slower for it;
// so each first runs the same unmeasured series, and the figures compared
// come from the same places in both runs.
const settle = async () => {
  for (let i = 0; i < warmUp + calls; i++) await byMessage(selectPath, smallBody).catch(() => {})
}

if (mode === 'quillane') {
  const ipc = globalThis.__QUILLANE_IPC__
  await ipc.invoke('plugin:sql|load', { db }, {})
  await settle()
  result.invoke = await series(async () => check(await ipc.invoke('plugin:sql|select', { db, query: 'SELECT 1', values: [] }, {})))
  result.message = await series(async () => check(await byMessage(selectPath, smallBody)))
  result.fetch = await series(async () => check(await byFetch(selectPath, smallBody)))
  await ipc.invoke('plugin:sql|execute', { db, query: 'DROP TABLE IF EXISTS large', values: [] }, {})
  await ipc.invoke('plugin:sql|execute', { db, query: 'CREATE TABLE large (id INTEGER PRIMARY KEY, name TEXT, note TEXT)', values: [] }, {})
  await ipc.invoke('plugin:sql|execute', {
    db,
    query: "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $1) INSERT INTO large SELECT x, printf('student-%08d', x), printf('%0100d', x) FROM n",
    values: [largeRows],
  }, {})
  result.large = await large(() => ipc.invoke('plugin:sql|select', { db, query: largeQuery, values: [] }, {}))
} else {
  await settle()
  result.message = await series(async () => check(await byMessage(selectPath, smallBody)))
  result.fetch = await series(async () => check(await byFetch(selectPath, smallBody)))
  await bench('prepare')
  const largeBody = JSON.stringify({ db, query: largeQuery, values: [] })
  result.largeFetch = await large(() => byFetch(selectPath, largeBody))
  result.largeMessage = await large(() => byMessage(selectPath, largeBody))
}
return JSON.stringify(result)
