// A long list through the test host's endpoint, as the window's bridge asks
// for it: the first rows ahead, the rest in parts of 4 MiB, each fetched by
// name. The reader here waits before each part, far slower than the
// statement writes: the statement has to wait for it, and every row must
// still arrive, in order, with no part dropped to make room for the next.
import { afterAll, beforeAll, expect, it } from 'vitest'
import { loadDatabase } from '../testing/hostSql'
import { startTestHost, testCallHeaders, type RunningTestHost } from '../testing/testHost'

let host: RunningTestHost
beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
})
afterAll(() => host?.stop())

// 80,000 rows of about 1 KB: some 19 parts, more than the store holds answers of its own.
const rows = 80000

it('hands every row of a long list, in order, to a reader that waits between its parts', async () => {
  const query = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${rows}) SELECT i, printf('%01000d', i) AS pad FROM n`
  const first = await fetch(`${host.origin}/ipc/${encodeURIComponent('plugin:sql|select')}`, {
    method: 'POST',
    headers: { ...testCallHeaders(host), 'Quillane-Large-Answer': 'lead' },
    body: JSON.stringify({ db: 'sqlite:seating.db', query, values: [] }),
  })
  expect(first.headers.get('Content-Type')).toBe('application/x-quillane-leading')
  const leading = await first.text()
  const name = leading.slice(0, leading.indexOf('\n'))
  const texts = [leading.slice(name.length + 1)]
  for (let k = 1; !texts[texts.length - 1].endsWith(']'); k++) {
    await new Promise((done) => setTimeout(done, 100))
    const part = await fetch(`${host.origin}/ipc/~held/${k === 1 ? name : `${name}.${k}`}`, {
      method: 'POST',
      headers: testCallHeaders(host),
    })
    const text = await part.text()
    expect(part.status, `part ${k}: ${text.slice(0, 200)}`).toBe(200)
    texts.push(text)
  }
  expect(texts.length).toBeGreaterThan(17)
  const lines = texts.join('').slice(1, -1).split(',\n')
  expect(lines.length).toBe(rows)
  const outOfPlace = lines.findIndex((line, at) => (JSON.parse(line) as { i: number }).i !== at + 1)
  expect(outOfPlace, 'the first row out of its place').toBe(-1)
})
