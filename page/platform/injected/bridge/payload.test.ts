import { describe, expect, it } from 'vitest'
import { bytesOf, isBytes, jsonText } from './payload'

describe('a payload', () => {
  it('is bytes when it is a buffer or a view of one, and its bytes are those the view covers', () => {
    const cases: Array<[unknown, number[] | null]> = [
      [new Uint8Array([7, 8, 9]).subarray(1), [8, 9]],
      [new Uint8Array([8, 9]).buffer, [8, 9]],
      [new DataView(new Uint8Array([1, 8, 9, 1]).buffer, 1, 2), [8, 9]],
      [[8, 9], null],
      [{ 0: 8 }, null],
      ['ab', null],
    ]
    for (const [value, bytes] of cases) {
      expect(isBytes(value)).toBe(bytes !== null)
      if (bytes) expect([...bytesOf(value as ArrayBufferView)]).toEqual(bytes)
    }
  })

  it('travels as JSON in which byte arrays become lists of numbers and maps objects, at any depth', () => {
    const payload = {
      db: 'sqlite:seating.db',
      values: [1, 'a', null, new Uint8Array([3, 4, 5]).subarray(1)],
      nested: { map: new Map<string, unknown>([['a', 1], ['b', new Uint8Array([6]).buffer]]) },
    }
    expect(JSON.parse(jsonText(payload)!)).toEqual({
      db: 'sqlite:seating.db',
      values: [1, 'a', null, [4, 5]],
      nested: { map: { a: 1, b: [6] } },
    })
    const plain = { query: 'SELECT 1', values: [true, { a: [1] }], missing: undefined }
    expect(jsonText(plain)).toBe(JSON.stringify(plain))
    expect(jsonText(undefined)).toBeUndefined()
  })
})
