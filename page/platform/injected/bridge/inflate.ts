// Bytes cost far more to carry into the page than to inflate, so a large
// answer comes deflated (raw DEFLATE) where the page can inflate it.

export const canInflate = (): boolean => typeof DecompressionStream === 'function'

// The inflater inflates each piece it is written at once, and a held
// answer's 2 MB may arrive as one piece (16 MB inflated, some 140 ms): it
// is fed small pieces, each inflated as the reader asks for more.
export const inflatePieceBytes = 32 * 1024

export const inflated = (body: ReadableStream<Uint8Array<ArrayBuffer>>): ReadableStream<Uint8Array> => {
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
