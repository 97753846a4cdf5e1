// A JSON list written one item per line (the host's select answers): the
// items go to onItems in batches as their lines arrive, so the page can draw
// the first rows of a long answer early; answers the whole list.
// Each line is read where it stands in its chunk: joining a long answer's
// texts, or parsing them as one, would copy megabytes more each time.
// A long list's first rows may have come ahead (leading), and the rest may
// come in parts, one body after another (nextBody), each read while the
// next is still on its way; the list ends with the part whose text closes it.

import type { Body } from './answers'
import type { Pacing } from './pacing'

export type OnItems = (items: unknown[]) => void

// Once the first rows (about this many characters) are handed on, the page
// gets its frames before the rest is read: reading the rest may take a while.
export const firstBatchChars = 256 * 1024
// The rest of a long list is read in slices of about this long, each in a
// task of its own, so clicks, scrolling and frames get their turn in
// between: once the stream's chunks are buffered, its reads resolve as
// microtasks, and the whole list was read in one task of 350-400 ms.
export const sliceMs = 8

const notAList = 'the answer is not a list'

export const itemsOfStream = async (
  nextBody: () => Promise<Body>,
  onItems: OnItems,
  pacing: Pacing,
  leading = '',
): Promise<unknown[]> => {
  const { drawsFrames, clock } = pacing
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
      if (text[start] !== '[') throw notAList
      start += 1
      opened = true
    }
    if (text[end - 1] !== (last ? ']' : ',')) throw notAList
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
    await pacing.drawn()
    if (drawsFrames) sliceEnd = clock() + sliceMs
  }
  // The rest waits for a task of its own. The rows read go to the page once
  // they are as many as it holds: each batch redraws a page that lists
  // all read so far, so a batch per slice cost that page's work a hundred
  // times over, and this way it costs about twice.
  const endSlice = async () => {
    if (batch.length >= items.length) handOn()
    await pacing.nextTask()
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

// A whole answer in one body: a text that does not close the list there is broken.
export const onlyBody = (body: Body) => {
  let given = false
  return () => (given ? Promise.reject(notAList) : ((given = true), Promise.resolve(body)))
}
