import { describe, expect, it } from 'vitest'
import type { Body } from './answers'
import { firstBatchChars, itemsOfStream, onlyBody } from './listItems'
import { countingPacing, listText, piecesOf, textBody } from './testing'

const listed = async (bodies: Body[], leading = '', drawsFrames = false) => {
  const batches: unknown[][] = []
  const pacing = countingPacing(drawsFrames)
  let next = 0
  const nextBody = () => (next < bodies.length ? Promise.resolve(bodies[next++]) : Promise.reject('no more parts'))
  const all = await itemsOfStream(nextBody, (batch) => batches.push(batch), pacing, leading)
  return { all, batches, pacing }
}

describe('a list read as its lines arrive', () => {
  it('hands its items on in order, in batches, whatever the pieces it comes in', async () => {
    const text = '[{"n":1},\n{"n":2},\n{"n":"二"}]'
    // Cut inside a line, right after a line break, and inside the three bytes of 二.
    const split = await listed([textBody(text, [5, 10, 22, 24])])
    expect(split.all).toEqual([{ n: 1 }, { n: 2 }, { n: '二' }])
    expect(split.batches.flat()).toEqual(split.all)
    expect(split.batches.length).toBeGreaterThan(1)
    expect(await listed([textBody('[]', [1])])).toMatchObject({ all: [], batches: [] })
    expect(await listed([textBody('[{"a":1}]')])).toMatchObject({ all: [{ a: 1 }], batches: [[{ a: 1 }]] })
  })

  it('hands a long list first screenful on alone, then gives the page its frames', async () => {
    const long = Array.from({ length: 1000 }, (_, i) => ({ i, pad: 'x'.repeat(1000) }))
    const { all, batches, pacing } = await listed([textBody(listText(long))], '', true)
    expect(all).toEqual(long)
    expect(batches.flat()).toEqual(long)
    // As many lines as fill the first batch's characters, and no more.
    const chars = batches[0].reduce<number>((sum, item) => sum + JSON.stringify(item).length + 2, 0)
    expect(Math.abs(chars - firstBatchChars)).toBeLessThan(1100)
    expect(pacing.frameWaits).toBe(1)
  })

  it('reads the rest in slices, each ending in a task of its own, and hands it on in batches that each at least double the list', async () => {
    const long = Array.from({ length: 2000 }, (_, i) => ({ i, pad: 'y'.repeat(600) }))
    const { all, batches, pacing } = await listed([textBody(listText(long))], '', true)
    expect(all).toEqual(long)
    expect(batches.flat()).toEqual(long)
    // A slice reads about 8 lines here.
    expect(pacing.tasks).toBeGreaterThanOrEqual(2000 / 16)
    expect(batches.length).toBeGreaterThanOrEqual(3)
    expect(batches.length).toBeLessThanOrEqual(12)
    let held = batches[0].length
    for (const batch of batches.slice(1, -1)) {
      expect(batch.length).toBeGreaterThanOrEqual(held)
      held += batch.length
    }
  })

  it('joins the leading rows and the parts that follow, each ending after a whole item', async () => {
    const long = Array.from({ length: 600 }, (_, i) => ({ i }))
    const text = listText(long)
    const cuts = [text.indexOf(',\n{"i":200}'), text.indexOf(',\n{"i":400}')]
    const { all, batches } = await listed(
      [textBody(text.slice(cuts[0], cuts[1])), textBody(text.slice(cuts[1]))],
      text.slice(0, cuts[0]),
    )
    expect(all).toEqual(long)
    expect(batches.flat()).toEqual(long)
    // The last of the leading rows waits for its comma, which comes with the first part.
    expect(batches[0]).toEqual(long.slice(0, 199))
  })

  it('rejects a text that is not a list of lines with a plain text, and stops reading its body', async () => {
    const read = (stream: ReadableStream<Uint8Array>) =>
      itemsOfStream(onlyBody({ stream, decoder: new TextDecoder() }), () => {}, countingPacing(false)).then(
        () => 'resolved',
        (e: unknown) => e,
      )
    for (const broken of ['{"a":1}', '[{"n":1},\n{"n"', '[{"n":1},\n{"n":2}', '[{"n":1}\n,{"n":2}]'])
      expect(typeof (await read(piecesOf(broken, [3]))), broken).toBe('string')
    let cancelled = false
    const endless = new ReadableStream<Uint8Array>({
      start: (controller) => controller.enqueue(new TextEncoder().encode('{"a":1},\n')),
      cancel: () => void (cancelled = true),
    })
    expect(typeof (await read(endless))).toBe('string')
    expect(cancelled).toBe(true)
  })
})
