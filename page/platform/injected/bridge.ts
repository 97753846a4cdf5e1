// The page's bridge to the host, placed by the host at the start of every
// document it serves, before the page's own script: installHostBridge defines
// globalThis.__QUILLANE_IPC__ (the transport of ../invoke.ts) speaking
// docs/ipc.md to the host's IPC base with the run's key. The Node
// integration tests make the same transport against the test host.
//
// The host embeds the compiled text of this file as a script, not a module:
// it stays self-contained (type imports only), and every failure reaches the
// caller as a plain text, never as an Error.

import type { HostPayload, HostTransport } from '../invoke'

// The window's script message handler with reply (docs/ipc.md).
interface ScriptChannel {
  postMessage(message: string): Promise<string>
}

declare global {
  var webkit: { messageHandlers?: { quillane?: ScriptChannel } } | undefined
}

type OnItems = (items: unknown[]) => void
// A fetched answer's bytes and how its text is read.
interface Body {
  stream: ReadableStream<Uint8Array>
  decoder: TextDecoder
}

export function createHostTransport(base: string, key: string): HostTransport {
  const octet = 'application/octet-stream'
  const held = 'application/x-quillane-held'
  // A long list's first rows, ahead of the rest held under a name (docs/ipc.md).
  const leadingRows = 'application/x-quillane-leading'
  const isBytes = (value: unknown): value is ArrayBuffer | ArrayBufferView =>
    value instanceof ArrayBuffer || ArrayBuffer.isView(value)
  const bytesOf = (value: ArrayBuffer | ArrayBufferView): Uint8Array =>
    value instanceof ArrayBuffer ? new Uint8Array(value) : new Uint8Array(value.buffer, value.byteOffset, value.byteLength)
  // Inside a JSON payload, byte arrays travel as lists of numbers and maps as objects.
  const jsonValue = (_key: string, value: unknown): unknown => {
    if (isBytes(value)) return Array.from(bytesOf(value))
    if (value instanceof Map) return Object.fromEntries(value)
    return value
  }
  // A replacer takes the engine off its fast path, so it is used only when
  // the payload holds something it changes.
  const needsReplacer = (value: unknown): boolean => {
    if (value === null || typeof value !== 'object') return false
    if (isBytes(value) || value instanceof Map) return true
    for (const key in value) if (needsReplacer((value as Record<string, unknown>)[key])) return true
    return false
  }
  const jsonText = (payload: unknown): string | undefined =>
    needsReplacer(payload) ? JSON.stringify(payload, jsonValue) : JSON.stringify(payload)
  // In the window the host also takes calls with JSON arguments as script
  // messages, a faster way in than fetch; it answers bytes there in base64,
  // and a large answer by a name to fetch it by. Both carry the same request
  // and answer (docs/ipc.md).
  const channel = globalThis.webkit?.messageHandlers?.quillane
  const withBase64 = Uint8Array as typeof Uint8Array & { fromBase64?: (text: string) => Uint8Array }
  const fromBase64 = (text: string): ArrayBuffer =>
    (withBase64.fromBase64 ? withBase64.fromBase64(text) : Uint8Array.from(atob(text), (c) => c.charCodeAt(0)))
      .buffer as ArrayBuffer
  const failureText = (status: number, payload: string): string => {
    try {
      const value: unknown = JSON.parse(payload)
      return typeof value === 'string' ? value : payload
    } catch {
      return payload || 'host answered ' + status
    }
  }
  const asText = (error: unknown): never => {
    throw typeof error === 'string' ? error : String((error as { message?: unknown } | null)?.message || error)
  }
  // Bytes cost far more to carry into the page than to inflate, so a large
  // answer comes deflated where the page can inflate it.
  const inflates = typeof DecompressionStream === 'function'
  const bytesOfStream = async (stream: ReadableStream<Uint8Array>): Promise<Uint8Array> => {
    const reader = stream.getReader()
    const chunks: Uint8Array[] = []
    let size = 0
    for (let part = await reader.read(); !part.done; part = await reader.read()) {
      chunks.push(part.value)
      size += part.value.byteLength
    }
    const joined = new Uint8Array(size)
    let at = 0
    for (const chunk of chunks) {
      joined.set(chunk, at)
      at += chunk.byteLength
    }
    return joined
  }
  // Once the first rows are handed on, the page gets two frames (the one
  // that draws them and the one that shows them painted) before the rest are
  // read: reading the rest may take a while. While the host answers, frames
  // come seldom; a page the teacher cannot see draws none, so the wait is
  // bounded. Where nothing draws frames at all (Node), nothing is waited for.
  const firstBatchChars = 256 * 1024
  const drawsFrames = typeof requestAnimationFrame === 'function'
  const drawn = () =>
    new Promise<void>((resolve) => {
      if (!drawsFrames) return resolve()
      const bound = setTimeout(resolve, 500)
      requestAnimationFrame(() =>
        requestAnimationFrame(() => {
          clearTimeout(bound)
          setTimeout(resolve, 0)
        }),
      )
    })
  // The rest of a long list is read in slices of about this long, each in a
  // task of its own, so clicks, scrolling and frames get their turn in
  // between: once the stream's chunks are buffered, its reads resolve as
  // microtasks, and the whole list was read in one task of 350-400 ms.
  const sliceMs = 8
  const clock = () => (typeof performance === 'object' ? performance.now() : Date.now())
  // A message the window posts to itself is a task that runs as soon as it
  // is its turn: a zero timeout is held back 4 ms once nested, and the
  // webview carries a MessageChannel's messages through another process.
  const turnMark = 'quillane:next-task'
  const turns: (() => void)[] = []
  let listening = false
  const nextTask = () =>
    new Promise<void>((resolve) => {
      if (typeof window !== 'object' || typeof window.postMessage !== 'function') return void setTimeout(resolve, 0)
      if (!listening) {
        listening = true
        window.addEventListener(
          'message',
          (event: MessageEvent) => {
            if (event.source !== window || event.data !== turnMark) return
            event.stopImmediatePropagation()
            turns.shift()?.()
          },
          true,
        )
      }
      turns.push(resolve)
      window.postMessage(turnMark, '*')
    })
  // The inflater inflates each piece it is written at once, and a held
  // answer's 2 MB may arrive as one piece (16 MB inflated, some 140 ms): it
  // is fed small pieces, each inflated as the reader asks for more.
  const inflatePieceBytes = 32 * 1024
  const inflated = (body: ReadableStream<Uint8Array<ArrayBuffer>>): ReadableStream<Uint8Array> => {
    const inflater = new DecompressionStream('deflate-raw' as CompressionFormat)
    const writer = inflater.writable.getWriter()
    const reader = body.getReader()
    const feed = async () => {
      for (let part = await reader.read(); !part.done; part = await reader.read())
        for (let at = 0; at < part.value.byteLength; at += inflatePieceBytes)
          await writer.write(part.value.subarray(at, at + inflatePieceBytes))
      await writer.close()
    }
    // A broken body fails the reading; a reading given up (a broken list) stops the fetch.
    feed().catch((error: unknown) => {
      writer.abort(error).catch(() => {})
      reader.cancel(error).catch(() => {})
    })
    return inflater.readable
  }
  // A JSON list written one item per line (the host's select answers): the
  // items go to onItems in batches as their lines arrive, so the page can draw
  // the first rows of a long answer early; answers the whole list.
  // Each line is read where it stands in its chunk: joining a long answer's
  // texts, or parsing them as one, would copy megabytes more each time.
  // A long list's first rows may have come ahead (leading), and the rest may
  // come in parts, one body after another (nextBody), each read while the
  // next is still on its way; the list ends with the part whose text closes it.
  const itemsOfStream = async (
    nextBody: () => Promise<Body>,
    onItems: OnItems,
    leading = '',
  ): Promise<unknown[]> => {
    let reader: ReadableStreamDefaultReader<Uint8Array> | undefined
    const items: unknown[] = []
    let batch: unknown[] = []
    let carried = '' // the start of a line whose end is still to come
    let opened = false
    let first = true
    let sliceEnd = Infinity
    // One line: an item and the comma after it, or after the last the list's close.
    const line = (text: string, start: number, end: number, last: boolean) => {
      if (!opened) {
        if (text[start] !== '[') throw 'the answer is not a list'
        start += 1
        opened = true
      }
      if (text[end - 1] !== (last ? ']' : ',')) throw 'the answer is not a list'
      if (end - 1 > start) batch.push(JSON.parse(text.slice(start, end - 1)))
    }
    const handOn = () => {
      if (batch.length === 0) return
      for (const item of batch) items.push(item)
      const given = batch
      batch = []
      onItems(given)
    }
    const handOnFirst = async () => {
      handOn()
      if (items.length === 0) return
      first = false
      await drawn()
      if (drawsFrames) sliceEnd = clock() + sliceMs
    }
    // The rest waits for a task of its own. The rows read go to the page once
    // they are as many as it holds: each batch redraws a page that lists
    // all read so far, so a batch per slice cost that page's work a hundred
    // times over, and this way it costs about twice.
    const endSlice = async () => {
      if (batch.length >= items.length) handOn()
      await nextTask()
      sliceEnd = clock() + sliceMs
    }
    // One piece of the answer's text: its whole lines, the start of the next carried on.
    const readText = async (text: string) => {
      let at = 0
      for (let end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', at)) {
        if (at === 0 && carried) {
          const whole = carried + text.slice(0, end)
          carried = ''
          line(whole, 0, whole.length, false)
        } else {
          line(text, at, end, false)
        }
        at = end + 1
        if (first && at >= firstBatchChars) await handOnFirst()
        else if (clock() >= sliceEnd) await endSlice()
      }
      carried += text.slice(at)
      if (first) await handOnFirst()
      else if (!drawsFrames) handOn()
    }
    // Every part but the last ends after a whole item, never with the list's close.
    const readItems = async (): Promise<unknown[]> => {
      if (leading) await readText(leading)
      do {
        const { stream, decoder } = await nextBody()
        reader = stream.getReader()
        for (let part = await reader.read(); !part.done; part = await reader.read())
          await readText(decoder.decode(part.value, { stream: true }))
        reader = undefined
        carried += decoder.decode()
      } while (!carried.endsWith(']'))
      line(carried, 0, carried.length, true)
      handOn()
      return items
    }
    try {
      return await readItems()
    } catch (error) {
      reader?.cancel().catch(() => {})
      throw error
    }
  }
  // An inflated body's text() is several times slower than decoding its
  // bytes, and a text of ASCII alone (the host says so) is read as Latin-1,
  // many times faster than as UTF-8 and the same text.
  const answerOf = async (path: string, headers: Record<string, string>, body: BodyInit | undefined) => {
    const response = await fetch(base + path, { method: 'POST', headers, body })
    if (!response.ok) throw failureText(response.status, await response.text())
    return response
  }
  const bodyOf = (response: Response, deflated: boolean): Body => {
    const type = response.headers.get('Content-Type') || ''
    return {
      stream: deflated ? inflated(response.body!) : response.body!,
      decoder: new TextDecoder(type.endsWith('charset=us-ascii') ? 'latin1' : 'utf-8'),
    }
  }
  const byFetch = async (
    path: string,
    headers: Record<string, string>,
    body: BodyInit | undefined,
    deflated: boolean,
    onItems?: OnItems,
  ): Promise<unknown> => {
    const response = await answerOf(path, headers, body)
    const binary = (response.headers.get('Content-Type') || '').startsWith(octet)
    if (!deflated && (binary || !onItems)) return binary ? response.arrayBuffer() : JSON.parse(await response.text())
    if (onItems && !binary) return itemsOfStream(onlyBody(bodyOf(response, deflated)), onItems)
    const { stream, decoder } = bodyOf(response, deflated)
    const bytes = await bytesOfStream(stream)
    return binary ? bytes.buffer : JSON.parse(decoder.decode(bytes))
  }
  // A whole answer in one body: a text that does not close the list there is broken.
  const onlyBody = (body: Body) => {
    let given = false
    return () => (given ? Promise.reject('the answer is not a list') : ((given = true), Promise.resolve(body)))
  }
  // The rest of a list whose first rows came ahead, in parts held under the
  // name and then "name.2", "name.3", … (docs/ipc.md). Once a part is here
  // the next is asked for at once, so the host answers it as soon as it is
  // written; the one after the last is not there, and goes unread.
  const byLeading = (name: string, leading: string, onItems: OnItems | undefined): Promise<unknown> => {
    // Awaited only when its part is read: a failure before then is no unhandled one.
    const partOf = (k: number) => {
      const part = answerOf('~held/' + (k === 1 ? name : name + '.' + k), { 'Quillane-Invoke-Key': key }, undefined)
      part.catch(() => {})
      return part
    }
    let k = 1
    let coming = partOf(k)
    const nextBody = async () => {
      const response = await coming
      coming = partOf(++k)
      return bodyOf(response, inflates)
    }
    return itemsOfStream(nextBody, onItems ?? (() => {}), leading)
  }
  // The message and its reply are each one text of three parts (docs/ipc.md).
  const answered = (reply: string, onItems?: OnItems): unknown => {
    try {
      const typeAt = reply.indexOf('\n') + 1
      const payloadAt = reply.indexOf('\n', typeAt) + 1
      const status = Number(reply.slice(0, typeAt - 1))
      const type = reply.slice(typeAt, payloadAt - 1)
      const payload = reply.slice(payloadAt)
      if (status < 200 || status > 299) throw failureText(status, payload)
      if (type === held)
        return byFetch('~held/' + payload, { 'Quillane-Invoke-Key': key }, undefined, inflates, onItems).catch(asText)
      if (type === leadingRows) {
        const nameEnd = payload.indexOf('\n')
        return byLeading(payload.slice(0, nameEnd), payload.slice(nameEnd + 1), onItems).catch(asText)
      }
      return type.startsWith(octet) ? fromBase64(payload) : JSON.parse(payload)
    } catch (error) {
      return asText(error)
    }
  }
  // The headers of a call that brings none of its own, as the message sends them.
  // A caller that takes a list's rows as they come asks for its first rows ahead.
  const hold = inflates ? 'hold-deflated' : 'hold'
  const lead = inflates ? 'lead-deflated' : 'lead'
  const headersWith = (headers: Record<string, string>, large: string) =>
    JSON.stringify({
      ...headers,
      'Content-Type': 'application/json',
      'Quillane-Invoke-Key': key,
      'Quillane-Large-Answer': large,
    })
  const plainHeaders = headersWith({}, hold)
  const leadHeaders = headersWith({}, lead)
  const messageHeaders = (headers: Record<string, string>, onItems: OnItems | undefined): string => {
    for (const _name in headers) return headersWith(headers, onItems ? lead : hold)
    return onItems ? leadHeaders : plainHeaders
  }
  // onItems, when given for a call whose answer is a list written one item per
  // line, may be called with its leading items before the whole list answers.
  const invoke = (
    command: string,
    payload: HostPayload = {},
    headers: Record<string, string> = {},
    onItems: OnItems | undefined = undefined,
  ): Promise<unknown> => {
    try {
      const path = encodeURIComponent(command)
      if (isBytes(payload) || Array.isArray(payload)) {
        // Bytes go as a typed array, never as a Blob: the webview's scheme handler cannot take a Blob body.
        const body = Array.isArray(payload) ? Uint8Array.from(payload) : bytesOf(payload)
        return byFetch(path, { ...headers, 'Content-Type': octet, 'Quillane-Invoke-Key': key }, body as BodyInit, false).catch(
          asText,
        )
      }
      const body = jsonText(payload)
      if (!channel || typeof body !== 'string')
        return byFetch(
          path,
          { ...headers, 'Content-Type': 'application/json', 'Quillane-Invoke-Key': key },
          body,
          false,
          onItems,
        ).catch(asText)
      return channel
        .postMessage(path + '\n' + messageHeaders(headers, onItems) + '\n' + body)
        .then((reply) => answered(reply, onItems), asText)
    } catch (error) {
      return Promise.reject(error).catch(asText)
    }
  }
  return { invoke }
}

// The page's transport, which nothing on the page can replace.
export function installHostBridge(base: string, key: string): void {
  Object.defineProperty(globalThis, '__QUILLANE_IPC__', {
    value: Object.freeze(createHostTransport(base, key)),
    writable: false,
    configurable: false,
  })
}
