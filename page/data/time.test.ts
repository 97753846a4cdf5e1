// The machine runs in a zone far from Shanghai; what the teacher sees must not move.
process.env.TZ = 'America/Los_Angeles'

import { afterEach, describe, expect, it, vi } from 'vitest'
import { defaultRecordName, formatDateTime, nowIso } from './time'

afterEach(() => vi.useRealTimers())

describe('times', () => {
  it('runs in a machine zone other than Shanghai', () => {
    expect(new Date('2024-01-31T16:30:00.000Z').getTimezoneOffset()).toBe(480)
  })

  it.each([
    ['2024-01-31T16:30:00.000Z', '2024-02-01 00:30'],
    ['2024-05-01T02:05:09.123Z', '2024-05-01 10:05'],
    ['2024-12-31T15:59:59.999Z', '2024-12-31 23:59'],
    ['not a time', 'not a time'],
    ['', ''],
  ])('formatDateTime(%j) is %j', (stored, shown) => {
    expect(formatDateTime(stored)).toBe(shown)
  })

  it('gives the stored form for now and names a record after it', () => {
    vi.useFakeTimers()
    vi.setSystemTime(new Date('2024-05-01T02:05:09.123Z'))
    expect(nowIso()).toBe('2024-05-01T02:05:09.123Z')
    expect(defaultRecordName()).toBe('2024-05-01 10:05 排座')
  })
})
