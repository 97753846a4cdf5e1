// A call by fetch, and the held answers fetched by name: what the two ways
// of calling share.

import { answerOf, bodyOf, bytesOfStream, contentType } from './answers'
import { itemsOfStream, onlyBody, type OnItems } from './listItems'
import type { Pacing } from './pacing'
import wire from './wireNames.json'

export interface Calls {
  // Where calls go; the command name or the held answer's path follows it.
  base: string
  // The run's key, sent with every call.
  key: string
  pacing: Pacing
  // Whether this page can inflate, so large answers are asked for deflated.
  inflates: boolean
}

export const byFetch = async (
  calls: Calls,
  path: string,
  headers: Record<string, string>,
  body: BodyInit | undefined,
  deflated: boolean,
  onItems?: OnItems,
): Promise<unknown> => {
  const response = await answerOf(calls.base + path, headers, body)
  const binary = contentType(response).startsWith(wire.types.bytes)
  if (!deflated && (binary || !onItems)) return binary ? response.arrayBuffer() : JSON.parse(await response.text())
  if (onItems && !binary) return itemsOfStream(onlyBody(bodyOf(response, deflated)), onItems, calls.pacing)
  const { stream, decoder } = bodyOf(response, deflated)
  const bytes = await bytesOfStream(stream)
  return binary ? bytes.buffer : JSON.parse(decoder.decode(bytes))
}

// A held answer's fetch carries the key alone, and no body.
const keyOnly = (calls: Calls) => ({ [wire.headers.invokeKey]: calls.key })

// The k-th part of a long list held under name: the first is the name itself.
export const partName = (name: string, k: number): string => (k === 1 ? name : name + wire.paths.partSeparator + k)

export const byHeld = (calls: Calls, name: string, onItems: OnItems | undefined): Promise<unknown> =>
  byFetch(calls, wire.paths.held + name, keyOnly(calls), undefined, calls.inflates, onItems)

// The rest of a list whose first rows came ahead, in parts held under the
// name and then "name.2", "name.3", and so on (docs/ipc.md). Once a part is
// here the next is asked for at once, so the host answers it as soon as it
// is written; the one after the last is not there, and goes unread.
export const byLeading = (calls: Calls, name: string, leading: string, onItems: OnItems | undefined): Promise<unknown> => {
  // Awaited only when its part is read: a failure before then is no unhandled one.
  const partOf = (k: number) => {
    const part = answerOf(calls.base + wire.paths.held + partName(name, k), keyOnly(calls), undefined)
    part.catch(() => {})
    return part
  }
  let k = 1
  let coming = partOf(k)
  const nextBody = async () => {
    const response = await coming
    coming = partOf(++k)
    return bodyOf(response, calls.inflates)
  }
  return itemsOfStream(nextBody, onItems ?? (() => {}), calls.pacing, leading)
}
