import { afterEach, describe, expect, it, vi } from 'vitest'
import type { Calls } from './calls'
import { answered, messageHeaders, messageOf } from './messages'
import { countingPacing } from './testing'

afterEach(() => vi.unstubAllGlobals())

const calls: Calls = { base: 'quillane-ipc://localhost/', key: 'k3y', pacing: countingPacing(false), inflates: false }

describe('a script message', () => {
  it('is one text of the path, the headers as JSON, and the body, asking for a large answer held or its first rows ahead', () => {
    const cases: Array<[boolean, Record<string, string>, boolean, Record<string, string>]> = [
      [false, {}, false, { 'Quillane-Large-Answer': 'hold' }],
      [true, {}, false, { 'Quillane-Large-Answer': 'hold-deflated' }],
      [false, {}, true, { 'Quillane-Large-Answer': 'lead' }],
      [true, { path: 'a\nb' }, true, { path: 'a\nb', 'Quillane-Large-Answer': 'lead-deflated' }],
    ]
    for (const [inflates, own, takesRows, expected] of cases) {
      const text = messageHeaders('k3y', inflates)(own, takesRows ? () => {} : undefined)
      expect(JSON.parse(text)).toEqual({ 'Content-Type': 'application/json', 'Quillane-Invoke-Key': 'k3y', ...expected })
      expect(text).not.toContain('\n')
    }
    const [path, headers, ...body] = messageOf('plugin%3Asql%7Cselect', '{"a":"b"}', '{"q":"x\\ny"}\n').split('\n')
    expect([path, headers, body.join('\n')]).toEqual(['plugin%3Asql%7Cselect', '{"a":"b"}', '{"q":"x\\ny"}\n'])
  })

  it('answers its reply: JSON, bytes from base64, a held or leading answer fetched, a failure as its text', async () => {
    const fetched: string[] = []
    vi.stubGlobal('fetch', async (url: string) => {
      fetched.push(url)
      const bodies: Record<string, string> = { '0123abcd': '[{"n":2}]', abcd: '{"n":2}', 'abcd.2': ']' }
      const body = bodies[url.slice(url.lastIndexOf('/') + 1)]
      return body ? new Response(body, { headers: { 'Content-Type': 'application/json' } }) : new Response('""', { status: 404 })
    })
    expect(answered(calls, '200\napplication/json\n[{"one":1}]')).toEqual([{ one: 1 }])
    expect([...new Uint8Array(answered(calls, '200\napplication/octet-stream\n' + btoa('\x05\x06')) as ArrayBuffer)]).toEqual([5, 6])
    expect(await answered(calls, '200\napplication/x-quillane-held\n0123abcd')).toEqual([{ n: 2 }])
    expect(fetched).toEqual(['quillane-ipc://localhost/~held/0123abcd'])
    expect(await answered(calls, '200\napplication/x-quillane-leading\nabcd\n[{"n":1},\n', () => {})).toEqual([{ n: 1 }, { n: 2 }])
    expect(fetched.slice(1)).toEqual(['quillane-ipc://localhost/~held/abcd', 'quillane-ipc://localhost/~held/abcd.2', 'quillane-ipc://localhost/~held/abcd.3'])
    for (const [reply, failure] of [
      ['400\napplication/json\n"malformed call"', 'malformed call'],
      ['403\napplication/json\n"invalid invoke key"', 'invalid invoke key'],
      ['200\napplication/json\n{', null],
    ] as const) {
      let error: unknown
      try {
        answered(calls, reply)
      } catch (text) {
        error = text
      }
      expect(typeof error, reply).toBe('string')
      if (failure) expect(error).toBe(failure)
    }
  })
})
