// What the bridge's tests share: answers cut into pieces, and a pacing
// whose clock, frames and tasks the test counts.

import type { Body } from './answers'
import type { Pacing } from './pacing'

// The bytes of text, cut at the given byte offsets.
export const piecesOf = (text: string | Uint8Array, cuts: number[] = []): ReadableStream<Uint8Array<ArrayBuffer>> => {
  const bytes = typeof text === 'string' ? new TextEncoder().encode(text) : text
  const bounds = [0, ...cuts, bytes.length]
  return new ReadableStream({
    start(controller) {
      for (let i = 1; i < bounds.length; i++) controller.enqueue(bytes.slice(bounds[i - 1], bounds[i]))
      controller.close()
    },
  })
}

export const textBody = (text: string, cuts: number[] = []): Body => ({
  stream: piecesOf(text, cuts),
  decoder: new TextDecoder(),
})

// A list written one item per line, as the host's select answers are.
export const listText = (items: unknown[]): string => '[' + items.map((item) => JSON.stringify(item)).join(',\n') + ']'

// Where nothing draws frames (Node), or, with frames, a page whose clock moves
// 1 ms at every reading and whose every awaited task the test counts.
export const countingPacing = (drawsFrames: boolean) => {
  let now = 0
  const pacing = {
    drawsFrames,
    tasks: 0,
    frameWaits: 0,
    drawn: async () => void pacing.frameWaits++,
    nextTask: async () => void pacing.tasks++,
    clock: () => ++now,
  }
  return pacing satisfies Pacing
}
