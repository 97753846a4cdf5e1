import { deflateRawSync } from 'node:zlib'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { byFetch, byHeld, byLeading, partName, type Calls } from './calls'
import { countingPacing, listText, piecesOf } from './testing'

afterEach(() => vi.unstubAllGlobals())

const calls = (inflates = false): Calls => ({ base: 'quillane-ipc://localhost/', key: 'k3y', pacing: countingPacing(false), inflates })
const json = (body: BodyInit, type = 'application/json', status = 200) => new Response(body, { status, headers: { 'Content-Type': type } })
const ascii = 'application/json; charset=us-ascii'

// A fetch that answers each address from answers and records what was asked.
const fetchFrom = (answers: Record<string, () => Response | Promise<Response>>) => {
  const asked: Array<{ url: string; init: RequestInit }> = []
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    asked.push({ url, init })
    const answer = answers[url.slice(url.lastIndexOf('/') + 1)]
    return answer ? answer() : json(JSON.stringify('no answer is held under this name'), 'application/json', 404)
  })
  return asked
}

describe('a call by fetch', () => {
  it('posts to the base and answers parsed JSON, bytes as a buffer, or a list as it arrives', async () => {
    const asked = fetchFrom({
      select: () => json(piecesOf('[{"n":1},\n{"n":2}]', [4])),
      read: () => json(new Uint8Array([5, 6]), 'application/octet-stream'),
      load: () => json('"sqlite:seating.db"'),
    })
    expect(await byFetch(calls(), 'load', { a: 'b' }, '{}', false)).toBe('sqlite:seating.db')
    expect(asked[0]).toEqual({ url: 'quillane-ipc://localhost/load', init: { method: 'POST', headers: { a: 'b' }, body: '{}' } })
    const bytes = await byFetch(calls(), 'read', {}, undefined, false)
    expect(bytes).toBeInstanceOf(ArrayBuffer)
    expect([...new Uint8Array(bytes as ArrayBuffer)]).toEqual([5, 6])
    const batches: unknown[] = []
    expect(await byFetch(calls(), 'select', {}, undefined, false, (batch) => batches.push(...batch))).toEqual([{ n: 1 }, { n: 2 }])
    expect(batches).toEqual([{ n: 1 }, { n: 2 }])
  })

  it('inflates a deflated answer, and reads a text the host marks as ASCII the same', async () => {
    const text = '[{"n":"\\u4e8c","pad":"' + 'x'.repeat(300000) + '"}]'
    fetchFrom({
      utf8: () => json(deflateRawSync('[{"n":"二"}]')),
      ascii: () => json(deflateRawSync(text), ascii),
      bytes: () => json(deflateRawSync(Buffer.from([5, 6])), 'application/octet-stream'),
    })
    expect(await byFetch(calls(true), 'utf8', {}, undefined, true)).toEqual([{ n: '二' }])
    const [row] = (await byFetch(calls(true), 'ascii', {}, undefined, true, () => {})) as Array<{ n: string; pad: string }>
    expect([row.n, row.pad.length]).toEqual(['二', 300000])
    expect([...new Uint8Array((await byFetch(calls(true), 'bytes', {}, undefined, true)) as ArrayBuffer)]).toEqual([5, 6])
  })

  it('rejects with the text of a failed answer', async () => {
    fetchFrom({ locked: () => json(JSON.stringify('database is locked'), 'application/json', 400) })
    await expect(byFetch(calls(), 'locked', {}, '{}', false)).rejects.toBe('database is locked')
  })
})

describe('a held answer', () => {
  it('is fetched by its name with the key alone', async () => {
    const asked = fetchFrom({ '0123abcd': () => json('[{"n":2}]') })
    expect(await byHeld(calls(), '0123abcd', undefined)).toEqual([{ n: 2 }])
    expect(asked).toEqual([{ url: 'quillane-ipc://localhost/~held/0123abcd', init: { method: 'POST', headers: { 'Quillane-Invoke-Key': 'k3y' }, body: undefined } }])
  })

  it('of a long list comes in parts: each asked for as soon as the one before is here, the one after the last unread', async () => {
    expect([1, 2, 3].map((k) => partName('abcd', k))).toEqual(['abcd', 'abcd.2', 'abcd.3'])
    const long = Array.from({ length: 600 }, (_, i) => ({ i, pad: 'y'.repeat(500) }))
    const text = listText(long)
    const cuts = [text.indexOf(',\n{"i":200,'), text.indexOf(',\n{"i":400,')]
    const release: Record<string, () => void> = {}
    const part = (from: number, to?: number) => () =>
      new Promise<Response>((resolve) => (release[from] = () => resolve(json(deflateRawSync(text.slice(from, to)), ascii))))
    const asked = fetchFrom({ abcd: part(cuts[0], cuts[1]), 'abcd.2': part(cuts[1]) })
    const names = () => asked.map(({ url }) => url.slice(url.lastIndexOf('/') + 1))
    const batches: unknown[][] = []
    const all = byLeading(calls(true), 'abcd', text.slice(0, cuts[0]), (batch) => batches.push(batch))
    await vi.waitFor(() => expect(batches.flat()).toEqual(long.slice(0, 199)))
    expect(names()).toEqual(['abcd'])
    release[cuts[0]]()
    await vi.waitFor(() => expect(names()).toEqual(['abcd', 'abcd.2']))
    release[cuts[1]]()
    expect(await all).toEqual(long)
    expect(batches.flat()).toEqual(long)
    expect(names()).toEqual(['abcd', 'abcd.2', 'abcd.3'])
  })

  it('of a long list fails as a whole when one of its parts fails', async () => {
    const text = listText([{ i: 0 }, { i: 1 }, { i: 2 }])
    const cut = text.indexOf(',\n{"i":1}')
    fetchFrom({
      abcd: () => json(text.slice(cut, text.indexOf(',\n{"i":2}'))),
      'abcd.2': () => json(JSON.stringify('database is locked'), 'application/json', 400),
    })
    await expect(byLeading(calls(), 'abcd', text.slice(0, cut), undefined)).rejects.toBe('database is locked')
  })
})
