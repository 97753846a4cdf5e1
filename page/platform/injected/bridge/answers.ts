// A fetched answer: its failure as a text, its bytes and how its text is read.

import { failureText } from './failures'
import { inflated } from './inflate'
import wire from './wireNames.json'

export interface Body {
  stream: ReadableStream<Uint8Array>
  decoder: TextDecoder
}

export const answerOf = async (url: string, headers: Record<string, string>, body: BodyInit | undefined) => {
  const response = await fetch(url, { method: 'POST', headers, body })
  if (!response.ok) throw failureText(response.status, await response.text())
  return response
}

export const contentType = (response: Response): string => response.headers.get('Content-Type') || ''

// An inflated body's text() is several times slower than decoding its
// bytes, and a text of ASCII alone (the host says so) is read as Latin-1,
// many times faster than as UTF-8 and the same text.
export const bodyOf = (response: Response, deflated: boolean): Body => ({
  stream: deflated ? inflated(response.body!) : response.body!,
  decoder: new TextDecoder(contentType(response).endsWith(wire.types.asciiCharset) ? 'latin1' : 'utf-8'),
})

export const bytesOfStream = async (stream: ReadableStream<Uint8Array>): Promise<Uint8Array> => {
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
