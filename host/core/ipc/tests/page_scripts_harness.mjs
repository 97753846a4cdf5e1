// Runs the host's injected page scripts, as the host embeds them, in Node
// against a fake window, fetch and transport, and checks what they send: each
// is one plain script in a realm of its own, and the bridge's ways of calling
// meet there end to end. The bridge's modules have their own tests beside
// them (page/platform/injected/bridge/). Usage: node harness BRIDGE DIALOG LINKS
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import vm from 'node:vm'
import { randomBytes } from 'node:crypto'
import { deflateRawSync } from 'node:zlib'

const [bridgeFile, dialogFile, linksFile] = process.argv.slice(2)
const load = (file, context) => vm.runInContext(readFileSync(file, 'utf8'), context)

function sandbox(extra = {}) {
  const context = vm.createContext({ URL, Uint8Array, ArrayBuffer, Map, JSON, String, Array, Object, Promise, console, setTimeout, clearTimeout, ...extra })
  context.globalThis = context
  context.window = context
  return context
}

async function bridge() {
  const sent = []
  let answer = () => new Response('null', { headers: { 'Content-Type': 'application/json' } })
  const fetch = async (url, init) => {
    sent.push({ url, init })
    return answer()
  }
  const context = sandbox({ fetch, Response, TextDecoder, ReadableStream })
  load(bridgeFile, context)
  const ipc = context.__QUILLANE_IPC__
  assert.throws(() => { 'use strict'; context.__QUILLANE_IPC__ = null }, TypeError, 'the transport cannot be replaced')

  await ipc.invoke('plugin:sql|load', { db: 'sqlite:seating.db', bytes: new Uint8Array([1, 2]), map: new Map([['a', 1]]) }, { path: 'x' })
  let last = sent.at(-1)
  assert.equal(last.url, 'http://127.0.0.1:1/ipc/plugin%3Asql%7Cload')
  assert.equal(last.init.method, 'POST')
  assert.equal(last.init.headers['Content-Type'], 'application/json')
  assert.equal(last.init.headers['Quillane-Invoke-Key'], 'k3y')
  assert.equal(last.init.headers.path, 'x')
  assert.deepEqual(JSON.parse(last.init.body), { db: 'sqlite:seating.db', bytes: [1, 2], map: { a: 1 } })

  for (const payload of [new Uint8Array([7, 8, 9]).subarray(1), new Uint8Array([8, 9]).buffer, [8, 9]]) {
    await ipc.invoke('plugin:fs|write_file', payload, {})
    last = sent.at(-1)
    assert.equal(last.init.headers['Content-Type'], 'application/octet-stream')
    assert.ok(!(last.init.body instanceof Blob), 'never a Blob body')
    assert.deepEqual([...new Uint8Array(last.init.body.buffer ?? last.init.body, last.init.body.byteOffset ?? 0, last.init.body.byteLength)], [8, 9])
  }

  answer = () => new Response(new Uint8Array([5, 6]), { headers: { 'Content-Type': 'application/octet-stream' } })
  const bytes = await ipc.invoke('plugin:fs|read_file', { path: 'a' })
  assert.equal(Object.prototype.toString.call(bytes), '[object ArrayBuffer]')
  assert.deepEqual([...new Uint8Array(bytes)], [5, 6])

  answer = () => new Response(JSON.stringify([1, 7]), { headers: { 'Content-Type': 'application/json' } })
  assert.deepEqual(await ipc.invoke('plugin:sql|execute', {}), [1, 7])

  // A list written one item per line reaches onItems as it arrives; the call answers the whole list.
  answer = () => new Response(new ReadableStream({
    start(controller) {
      controller.enqueue(new TextEncoder().encode('[{"n":1},\n{"n"'))
      controller.enqueue(new TextEncoder().encode(':2}]'))
      controller.close()
    },
  }), { headers: { 'Content-Type': 'application/json' } })
  const batches = []
  const all = await ipc.invoke('plugin:sql|select', {}, {}, (batch) => batches.push(...JSON.parse(JSON.stringify(batch))))
  assert.deepEqual(JSON.parse(JSON.stringify(all)), [{ n: 1 }, { n: 2 }])
  assert.deepEqual(batches, [{ n: 1 }, { n: 2 }])

  // Every failure rejects with a plain string.
  const failures = [
    [() => new Response(JSON.stringify('Command x not allowed by ACL'), { status: 400 }), 'Command x not allowed by ACL'],
    [() => new Response('not json', { status: 500 }), 'not json'],
    [() => new Response('', { status: 502 }), 'host answered 502'],
    [() => new Response('{', { headers: { 'Content-Type': 'application/json' } }), null],
    [() => { throw new TypeError('Load failed') }, 'Load failed'],
  ]
  for (const [make, text] of failures) {
    answer = make
    const error = await ipc.invoke('plugin:sql|select', {}).then(() => assert.fail('resolved'), (e) => e)
    assert.equal(typeof error, 'string', `failure is a string: ${error}`)
    if (text !== null) assert.equal(error, text)
  }
}

// In the window: JSON calls go as one text over the script message channel,
// a held answer is fetched by its name, bytes still go by fetch.
async function messages() {
  const sent = []
  const fetched = []
  let reply = () => '200\napplication/json\n[{"one":1}]'
  const channel = { postMessage: async (text) => (sent.push(text), reply()) }
  const fetch = async (url, init) => {
    fetched.push({ url, init })
    return new Response('[{"n":2}]', { headers: { 'Content-Type': 'application/json' } })
  }
  const context = sandbox({ fetch, Response, TextDecoder, atob, webkit: { messageHandlers: { quillane: channel } } })
  load(bridgeFile, context)
  const ipc = context.__QUILLANE_IPC__

  assert.deepEqual(await ipc.invoke('plugin:sql|select', { db: 'sqlite:seating.db', values: [new Uint8Array([3])] }, { path: 'a\nb' }), [{ one: 1 }])
  const [path, headers, ...body] = sent.at(-1).split('\n')
  assert.equal(path, 'plugin%3Asql%7Cselect')
  assert.deepEqual(JSON.parse(headers), {
    path: 'a\nb', 'Content-Type': 'application/json', 'Quillane-Invoke-Key': 'k3y', 'Quillane-Large-Answer': 'hold',
  })
  assert.deepEqual(JSON.parse(body.join('\n')), { db: 'sqlite:seating.db', values: [[3]] })
  assert.equal(fetched.length, 0, 'a JSON call does not fetch')

  reply = () => '200\napplication/x-quillane-held\n0123abcd'
  assert.deepEqual(await ipc.invoke('plugin:sql|select', {}), [{ n: 2 }])
  assert.equal(fetched.at(-1).url, 'http://127.0.0.1:1/ipc/~held/0123abcd')
  assert.equal(fetched.at(-1).init.method, 'POST')
  assert.deepEqual(JSON.parse(JSON.stringify(fetched.at(-1).init.headers)), { 'Quillane-Invoke-Key': 'k3y' })

  reply = () => '200\napplication/octet-stream\n' + btoa('\x05\x06')
  assert.deepEqual([...new Uint8Array(await ipc.invoke('plugin:fs|read_file', { path: 'a' }))], [5, 6])

  for (const [text, failure] of [
    ['400\napplication/json\n"malformed call"', 'malformed call'],
    ['403\napplication/json\n"invalid invoke key"', 'invalid invoke key'],
    ['200\napplication/json\n{', null],
  ]) {
    reply = () => text
    const error = await ipc.invoke('plugin:sql|select', {}).then(() => assert.fail('resolved'), (e) => e)
    assert.equal(typeof error, 'string', `failure is a string: ${error}`)
    if (failure !== null) assert.equal(error, failure)
  }

  const before = sent.length
  await ipc.invoke('plugin:fs|write_file', new Uint8Array([1]), {})
  assert.equal(sent.length, before, 'bytes never go as a script message')
  assert.equal(fetched.at(-1).init.headers['Content-Type'], 'application/octet-stream')
}

// Where the page can inflate, large answers are asked for deflated, and the
// held answer is inflated; a text the host marks as ASCII reads the same.
async function deflatedMessages() {
  const sent = []
  let held = () => new Response(deflateRawSync('[{"n":"二"}]'), { headers: { 'Content-Type': 'application/json' } })
  const channel = { postMessage: async (text) => (sent.push(text), '200\napplication/x-quillane-held\n0123abcd') }
  const fetch = async () => held()
  const context = sandbox({ fetch, Response, TextDecoder, DecompressionStream, webkit: { messageHandlers: { quillane: channel } } })
  load(bridgeFile, context)
  const ipc = context.__QUILLANE_IPC__

  assert.deepEqual(await ipc.invoke('plugin:sql|select', {}), [{ n: '二' }])
  assert.equal(JSON.parse(sent.at(-1).split('\n')[1])['Quillane-Large-Answer'], 'hold-deflated')

  held = () => new Response(deflateRawSync('[{"n":1},\n{"n":2}]'), { headers: { 'Content-Type': 'application/json; charset=us-ascii' } })
  const batches = []
  assert.deepEqual(JSON.parse(JSON.stringify(await ipc.invoke('plugin:sql|select', {}, {}, (batch) => batches.push(...batch)))), [{ n: 1 }, { n: 2 }])
  assert.deepEqual(JSON.parse(JSON.stringify(batches)), [{ n: 1 }, { n: 2 }], 'a held list reaches onItems too')

  held = () => new Response(JSON.stringify('no answer is held under this name'), { status: 404 })
  assert.equal(await ipc.invoke('plugin:sql|select', {}).then(() => 'resolved', (e) => e), 'no answer is held under this name')
  held = () => new Response(new Uint8Array([1, 2, 3]), { headers: { 'Content-Type': 'application/json' } })
  assert.equal(typeof (await ipc.invoke('plugin:sql|select', {}).then(() => 'resolved', (e) => e)), 'string', 'a broken body rejects with a text')
}

// In a page that draws frames, the rest of a long list is read in slices,
// each in a task of its own, and handed on in a few batches; the inflater is
// fed small pieces: the page keeps its turns while a long answer arrives.
async function slicedLists() {
  let task = 0
  // Each message the window posts to itself is a new task; the page's clock moves 1 ms at every reading.
  const listeners = []
  const window = {
    addEventListener: (type, listener) => type === 'message' && listeners.push(listener),
    postMessage: (data) =>
      setTimeout(() => {
        task++
        const source = vm.runInContext('globalThis', context)
        for (const listener of listeners) listener({ source, data, stopImmediatePropagation() {} })
      }, 0),
  }
  let now = 0
  const pieces = []
  class CountingInflater extends DecompressionStream {
    constructor(format) {
      super(format)
      const writable = this.writable
      Object.defineProperty(this, 'writable', { value: new WritableStream({
        async write(piece) { pieces.push(piece.byteLength); const w = writable.getWriter(); await w.write(piece); w.releaseLock() },
        async close() { await writable.close() },
        async abort(reason) { await writable.abort(reason) },
      }) })
    }
  }
  const long = Array.from({ length: 2000 }, (_, i) => ({ i, pad: randomBytes(300).toString('hex') }))
  const text = '[' + long.map((item) => JSON.stringify(item)).join(',\n') + ']'
  const held = () => new Response(deflateRawSync(text), { headers: { 'Content-Type': 'application/json; charset=us-ascii' } })
  const channel = { postMessage: async () => '200\napplication/x-quillane-held\n0123abcd' }
  const context = sandbox({
    fetch: async () => held(), Response, TextDecoder, DecompressionStream: CountingInflater, WritableStream,
    performance: { now: () => ++now }, requestAnimationFrame: (done) => setTimeout(() => done(now), 0),
    webkit: { messageHandlers: { quillane: channel } },
  })
  Object.assign(context, window)
  load(bridgeFile, context)
  const batches = []
  const all = await context.__QUILLANE_IPC__.invoke('plugin:sql|select', {}, {}, (batch) => batches.push({ task, size: batch.length, items: JSON.parse(JSON.stringify(batch)) }))
  assert.deepEqual(JSON.parse(JSON.stringify(all)), long)
  assert.deepEqual(batches.flatMap((b) => b.items), long)
  // A slice reads about 8 lines here; each batch at least doubles what the page holds.
  assert.ok(task >= 2000 / 16, `the reading returned to the event loop ${task} times`)
  assert.ok(batches.length >= 3 && batches.length <= 12, `${batches.length} batches`)
  const later = batches.slice(1)
  assert.ok(later.every((b, i) => i === 0 || b.task > later[i - 1].task), 'each later batch in a task of its own')
  assert.ok(pieces.length > 1 && Math.max(...pieces) <= 32 * 1024, `inflater fed ${pieces}`)
}

// A caller taking a long list's rows as they come asks for its first rows
// ahead: they reach onItems while the rest is still being written, which the
// call then fetches in parts, each asked for as soon as the one before is
// here; a failure of a part fails the call.
async function leadingRows() {
  const sent = []
  const long = Array.from({ length: 600 }, (_, i) => ({ i, pad: 'y'.repeat(500) }))
  const text = '[' + long.map((item) => JSON.stringify(item)).join(',\n') + ']'
  const cuts = [text.indexOf(',\n{"i":200,'), text.indexOf(',\n{"i":400,'), text.length]
  const deflated = (from, to) => new Response(deflateRawSync(text.slice(from, to)), { headers: { 'Content-Type': 'application/json; charset=us-ascii' } })
  let parts = { abcd: () => deflated(cuts[0], cuts[1]), 'abcd.2': () => deflated(cuts[1], cuts[2]) }
  const release = {}
  const channel = { postMessage: async (message) => (sent.push(message), '200\napplication/x-quillane-leading\nabcd\n' + text.slice(0, cuts[0])) }
  const fetched = []
  const fetch = (url) => {
    const name = url.slice(url.lastIndexOf('/') + 1)
    fetched.push(name)
    if (!parts[name]) return Promise.resolve(new Response(JSON.stringify('no answer is held under this name'), { status: 404 }))
    return new Promise((resolve) => (release[name] = () => resolve(parts[name]())))
  }
  const context = sandbox({ fetch, Response, TextDecoder, DecompressionStream, webkit: { messageHandlers: { quillane: channel } } })
  load(bridgeFile, context)
  const ipc = context.__QUILLANE_IPC__
  const turns = async (until) => { for (let i = 0; i < 200 && !until(); i++) await new Promise((done) => setTimeout(done, 0)) }

  const batches = []
  const all = ipc.invoke('plugin:sql|select', {}, {}, (batch) => batches.push(JSON.parse(JSON.stringify(batch))))
  assert.equal(JSON.parse(sent.at(-1).split('\n')[1])['Quillane-Large-Answer'], 'lead-deflated')
  await turns(() => batches.length > 0)
  // The last of them waits for the comma after it, which comes with the next part.
  assert.deepEqual(batches.flat(), long.slice(0, 199), 'the first rows are handed on before the rest comes')
  assert.deepEqual(fetched, ['abcd'])
  release.abcd()
  await turns(() => fetched.length === 2)
  assert.deepEqual(fetched, ['abcd', 'abcd.2'], 'the next part is asked for once the one before is here')
  release['abcd.2']()
  assert.deepEqual(JSON.parse(JSON.stringify(await all)), long)
  assert.deepEqual(batches.flat(), long)
  assert.equal(fetched.at(-1), 'abcd.3', 'the one after the last is asked for and goes unread')

}

async function dialogs() {
  const calls = []
  const context = sandbox()
  context.__QUILLANE_IPC__ = {
    invoke: async (command, args) => {
      calls.push(JSON.parse(JSON.stringify([command, args])))
      if (command === 'plugin:dialog|message') throw 'refused'
      return true
    },
  }
  load(dialogFile, context)
  assert.equal(context.alert(42), undefined, 'alert does not wait')
  const confirmed = context.confirm('删除班级？')
  assert.ok(confirmed instanceof context.Promise || typeof confirmed.then === 'function', 'confirm yields a promise')
  assert.equal(await confirmed, true)
  await new Promise((r) => setTimeout(r, 0))
  assert.deepEqual(calls, [
    ['plugin:dialog|message', { message: '42' }],
    ['plugin:dialog|confirm', { message: '删除班级？' }],
  ])
}

async function links() {
  const calls = []
  let listener
  const context = sandbox({
    addEventListener: (type, handler) => {
      assert.equal(type, 'click')
      listener = handler
    },
  })
  context.__QUILLANE_IPC__ = { invoke: async (command, args) => calls.push(JSON.parse(JSON.stringify([command, args]))) }
  load(linksFile, context)

  const anchor = (href, target = '') => ({ nodeName: 'A', href, target })
  const click = (path, init = {}) => {
    const event = {
      defaultPrevented: false, button: 0, metaKey: false, altKey: false, ctrlKey: false, shiftKey: false, ...init,
      composedPath: () => path,
      preventDefault() { this.defaultPrevented = true },
    }
    calls.length = 0
    listener(event)
    return event
  }
  const span = { nodeName: 'SPAN' }
  const blank = anchor('https://example.org/help', '_blank')
  const cases = [
    ['_blank https link', [span, blank, context], {}, 'https://example.org/help'],
    ['first anchor on the path wins', [anchor('mailto:a@b.cn', '_blank'), blank], {}, 'mailto:a@b.cn'],
    ['ctrl-click on a plain link', [anchor('http://example.org/')], { ctrlKey: true }, 'http://example.org/'],
    ['shift-click on a tel link', [anchor('tel:123')], { shiftKey: true }, 'tel:123'],
    ['plain click stays with the webview', [anchor('https://example.org/')], {}, null],
    ['alt held', [blank], { altKey: true }, null],
    ['meta held', [blank], { metaKey: true }, null],
    ['middle button', [blank], { button: 1 }, null],
    ['already cancelled', [blank], { defaultPrevented: true }, null],
    ['no anchor', [span], {}, null],
    ['anchor without address', [anchor('', '_blank')], {}, null],
    ['other scheme', [anchor('quillane://localhost/#/records', '_blank')], {}, null],
    ['file scheme', [anchor('file:///etc/passwd', '_blank')], {}, null],
  ]
  for (const [name, path, init, opened] of cases) {
    const wasCancelled = init.defaultPrevented === true
    const event = click(path, init)
    await new Promise((r) => setTimeout(r, 0))
    if (opened) {
      assert.deepEqual(calls, [['plugin:opener|open_url', { url: opened }]], name)
      assert.ok(event.defaultPrevented, `${name}: the webview does not navigate`)
    } else {
      assert.deepEqual(calls, [], name)
      assert.equal(event.defaultPrevented, wasCancelled, `${name}: left to the webview`)
    }
  }
}

for (const [name, run] of [['bridge', bridge], ['messages', messages], ['deflated messages', deflatedMessages], ['sliced lists', slicedLists], ['leading rows', leadingRows], ['dialogs', dialogs], ['links', links]]) {
  try {
    await run()
    console.log(`ok ${name}`)
  } catch (error) {
    console.log(`FAILED ${name}: ${error.stack ?? error}`)
    process.exitCode = 1
  }
}
