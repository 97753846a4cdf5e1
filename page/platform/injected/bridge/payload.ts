// How a call's payload travels: bytes as the body itself, anything else as
// its JSON text, in which byte arrays become lists of numbers and maps objects.

export const isBytes = (value: unknown): value is ArrayBuffer | ArrayBufferView =>
  value instanceof ArrayBuffer || ArrayBuffer.isView(value)

export const bytesOf = (value: ArrayBuffer | ArrayBufferView): Uint8Array =>
  value instanceof ArrayBuffer ? new Uint8Array(value) : new Uint8Array(value.buffer, value.byteOffset, value.byteLength)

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

export const jsonText = (payload: unknown): string | undefined =>
  needsReplacer(payload) ? JSON.stringify(payload, jsonValue) : JSON.stringify(payload)
