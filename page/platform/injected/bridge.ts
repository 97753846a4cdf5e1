// The page's bridge to the host, placed by the host at the start of every
// document it serves, before the page's own script: installHostBridge defines
// globalThis.__QUILLANE_IPC__ (the transport of ../invoke.ts) speaking
// docs/ipc.md to the host's IPC base with the run's key. The Node
// integration tests make the same transport against the test host.
//
// Its parts are the modules of bridge/; the page's build bundles them into
// one script of plain functions, which the host embeds and calls in a block
// of its own. Every failure reaches the caller as a plain text, never as an
// Error.

import type { HostPayload, HostTransport } from '../invoke'
import { answered, messageHeaders, messageOf, scriptChannel } from './bridge/messages'
import { byFetch, type Calls } from './bridge/calls'
import { asText } from './bridge/failures'
import { canInflate } from './bridge/inflate'
import type { OnItems } from './bridge/listItems'
import { createPacing } from './bridge/pacing'
import { bytesOf, isBytes, jsonText } from './bridge/payload'
import wire from './bridge/wireNames.json'

export function createHostTransport(base: string, key: string): HostTransport {
  const calls: Calls = { base, key, pacing: createPacing(), inflates: canInflate() }
  const channel = scriptChannel()
  const headersOf = messageHeaders(key, calls.inflates)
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
        // They go by fetch: a script message carries JSON-like values only.
        const body = Array.isArray(payload) ? Uint8Array.from(payload) : bytesOf(payload)
        const sent = { ...headers, 'Content-Type': wire.types.bytes, [wire.headers.invokeKey]: key }
        return byFetch(calls, path, sent, body as BodyInit, false).catch(asText)
      }
      const body = jsonText(payload)
      if (!channel || typeof body !== 'string') {
        const sent = { ...headers, 'Content-Type': wire.types.json, [wire.headers.invokeKey]: key }
        return byFetch(calls, path, sent, body, false, onItems).catch(asText)
      }
      return channel
        .postMessage(messageOf(path, headersOf(headers, onItems), body))
        .then((reply) => answered(calls, reply, onItems), asText)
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
