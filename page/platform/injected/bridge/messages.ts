// In the window the host also takes calls with JSON arguments as script
// messages, a faster way in than fetch; it answers bytes there in base64,
// and a large answer by a name to fetch it by. Both carry the same request
// and answer (docs/ipc.md): the message and its reply are each one text of
// three parts.

import { asText, failureText } from './failures'
import { byHeld, byLeading, type Calls } from './calls'
import type { OnItems } from './listItems'
import wire from './wireNames.json'

// The window's script message handler with reply.
export interface ScriptChannel {
  postMessage(message: string): Promise<string>
}

declare global {
  var webkit: { messageHandlers?: Record<string, ScriptChannel | undefined> } | undefined
}

export const scriptChannel = (): ScriptChannel | undefined =>
  globalThis.webkit?.messageHandlers?.[wire.channels.scriptMessageHandler]

export const messageOf = (path: string, headers: string, body: string): string => path + '\n' + headers + '\n' + body

const withBase64 = Uint8Array as typeof Uint8Array & { fromBase64?: (text: string) => Uint8Array }
const fromBase64 = (text: string): ArrayBuffer =>
  (withBase64.fromBase64 ? withBase64.fromBase64(text) : Uint8Array.from(atob(text), (c) => c.charCodeAt(0)))
    .buffer as ArrayBuffer

// The headers of a message, as one JSON text. A call asks for a large answer
// held (deflated where the page inflates), and a caller that takes a list's
// rows as they come asks for its first rows ahead; a call that brings no
// headers of its own gets a text made once.
export const messageHeaders = (key: string, inflates: boolean) => {
  const hold = inflates ? wire.largeAnswer.holdDeflated : wire.largeAnswer.hold
  const lead = inflates ? wire.largeAnswer.leadDeflated : wire.largeAnswer.lead
  const headersWith = (headers: Record<string, string>, large: string) =>
    JSON.stringify({
      ...headers,
      'Content-Type': wire.types.json,
      [wire.headers.invokeKey]: key,
      [wire.headers.largeAnswer]: large,
    })
  const plainHeaders = headersWith({}, hold)
  const leadHeaders = headersWith({}, lead)
  return (headers: Record<string, string>, onItems: OnItems | undefined): string => {
    for (const _name in headers) return headersWith(headers, onItems ? lead : hold)
    return onItems ? leadHeaders : plainHeaders
  }
}

// A reply: its status, content type and payload; a held or leading answer is
// fetched, a failure rejects with its text.
export const answered = (calls: Calls, reply: string, onItems?: OnItems): unknown => {
  try {
    const typeAt = reply.indexOf('\n') + 1
    const payloadAt = reply.indexOf('\n', typeAt) + 1
    const status = Number(reply.slice(0, typeAt - 1))
    const type = reply.slice(typeAt, payloadAt - 1)
    const payload = reply.slice(payloadAt)
    if (status < 200 || status > 299) throw failureText(status, payload)
    if (type === wire.types.held) return byHeld(calls, payload, onItems).catch(asText)
    if (type === wire.types.leading) {
      const nameEnd = payload.indexOf('\n')
      return byLeading(calls, payload.slice(0, nameEnd), payload.slice(nameEnd + 1), onItems).catch(asText)
    }
    return type.startsWith(wire.types.bytes) ? fromBase64(payload) : JSON.parse(payload)
  } catch (error) {
    return asText(error)
  }
}
