// Stored times are UTC text with milliseconds; the teacher sees them as
// year-month-day hour:minute in Shanghai time, whatever the machine's zone.

export const appTimeZone = 'Asia/Shanghai'

export function nowIso(): string {
  return new Date().toISOString()
}

// Made on first use: making it loads the locale's data, which took some 10 ms
// of the page's start, where nothing shows a time.
let shownDateTime: Intl.DateTimeFormat | undefined
const makeShownDateTime = () => new Intl.DateTimeFormat('zh-CN', {
  timeZone: appTimeZone,
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
})

export function formatDateTime(text: string): string {
  const time = new Date(text)
  if (Number.isNaN(time.getTime())) return text
  const parts: Record<string, string> = {}
  for (const part of (shownDateTime ??= makeShownDateTime()).formatToParts(time)) parts[part.type] = part.value
  const part = (name: string) => parts[name] ?? ''
  return `${part('year')}-${part('month')}-${part('day')} ${part('hour')}:${part('minute')}`
}

export function defaultRecordName(): string {
  return `${formatDateTime(nowIso())} 排座`
}
