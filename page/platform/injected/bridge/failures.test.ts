import { describe, expect, it } from 'vitest'
import { asText, failureText } from './failures'

describe('a failure', () => {
  it('is the text the host sent as a JSON string, else its body, else its status', () => {
    const cases: Array<[number, string, string]> = [
      [400, JSON.stringify('Command x not allowed by ACL'), 'Command x not allowed by ACL'],
      [400, '{"not":"a string"}', '{"not":"a string"}'],
      [500, 'not json', 'not json'],
      [502, '', 'host answered 502'],
    ]
    for (const [status, body, text] of cases) expect(failureText(status, body)).toBe(text)
  })

  it('rejects with a plain text whatever was thrown', () => {
    const thrown = (error: unknown) => {
      try {
        asText(error)
      } catch (text) {
        return text
      }
    }
    expect(thrown('database is locked')).toBe('database is locked')
    expect(thrown(new TypeError('Load failed'))).toBe('Load failed')
    expect(thrown({ message: '' })).toBe('[object Object]')
    expect(thrown(null)).toBe('null')
  })
})
