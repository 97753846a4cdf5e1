import { randomBytes } from 'node:crypto'
import { deflateRawSync } from 'node:zlib'
import { describe, expect, it, vi, afterEach } from 'vitest'
import { bytesOfStream } from './answers'
import { inflated, inflatePieceBytes } from './inflate'
import { piecesOf } from './testing'

afterEach(() => vi.unstubAllGlobals())

describe('a deflated answer', () => {
  it('is inflated from pieces of at most 32 KiB, however large the piece it arrives in', async () => {
    const written: number[] = []
    class CountingInflater extends DecompressionStream {
      constructor(format: CompressionFormat) {
        super(format)
        const writable = this.writable
        Object.defineProperty(this, 'writable', {
          value: new WritableStream<Uint8Array>({
            async write(piece) {
              written.push(piece.byteLength)
              const writer = writable.getWriter()
              await writer.write(piece as Uint8Array<ArrayBuffer>)
              writer.releaseLock()
            },
            close: () => writable.close(),
            abort: (reason) => writable.abort(reason),
          }),
        })
      }
    }
    vi.stubGlobal('DecompressionStream', CountingInflater)
    const text = Buffer.from(randomBytes(200_000).toString('hex'))
    const deflated = deflateRawSync(text)
    expect(deflated.byteLength).toBeGreaterThan(2 * inflatePieceBytes)
    const bytes = await bytesOfStream(inflated(piecesOf(new Uint8Array(deflated))))
    expect(Buffer.from(bytes).equals(text)).toBe(true)
    expect(written.length).toBeGreaterThan(2)
    expect(Math.max(...written)).toBeLessThanOrEqual(inflatePieceBytes)
  })

  it('whose body is broken fails the reading', async () => {
    await expect(bytesOfStream(inflated(piecesOf(new Uint8Array([1, 2, 3]))))).rejects.toBeDefined()
  })
})
