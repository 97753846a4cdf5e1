import { afterEach, describe, expect, it, vi } from 'vitest'
import { askForFirstScreenFonts, firstScreenText, untilFontsOrLimit } from './firstScreenFonts'

// A font set that notes what it is asked for; the faces named in `failing` fail.
function fontSet(failing: string[] = []) {
  const asked: Array<{ font: string; text: string }> = []
  const fonts = {
    load: (font: string, text: string) => {
      asked.push({ font, text })
      return failing.some((family) => font.includes(family)) ? Promise.reject(new Error('no face')) : Promise.resolve([])
    },
  } as unknown as FontFaceSet
  return { fonts, asked }
}

const cjk = /[\u2e80-\uffff]/u

describe('the first screen’s fonts', () => {
  afterEach(() => vi.useRealTimers())

  it('asks each family only for its own characters, in every weight the screen draws', async () => {
    const { fonts, asked } = fontSet()
    await askForFirstScreenFonts(fonts)
    for (const { font, text } of asked) {
      // Noto Sans SC asked for a Latin letter would fetch its Latin faces too.
      if (font.includes('Nunito')) expect(text).not.toMatch(cjk)
      else expect([...text].every((character) => cjk.test(character))).toBe(true)
    }
    for (const [weight, text] of Object.entries(firstScreenText)) {
      const inWeight = asked.filter(({ font }) => font.startsWith(`${weight} `)).map(({ text: part }) => part).join('')
      expect([...text].filter((character) => !inWeight.includes(character))).toEqual([])
    }
  })

  it('settles when a face fails, and the page goes on at the limit when one hangs', async () => {
    const { fonts } = fontSet(['Noto Sans SC'])
    await expect(askForFirstScreenFonts(fonts)).resolves.toBeUndefined()

    vi.useFakeTimers()
    let goneOn = false
    void untilFontsOrLimit(new Promise(() => {}), 400).then(() => (goneOn = true))
    await vi.advanceTimersByTimeAsync(399)
    expect(goneOn).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(goneOn).toBe(true)
  })

  it('goes on as soon as the faces are in', async () => {
    vi.useFakeTimers()
    let goneOn = false
    void untilFontsOrLimit(Promise.resolve(), 400).then(() => (goneOn = true))
    await vi.advanceTimersByTimeAsync(0)
    expect(goneOn).toBe(true)
    expect(vi.getTimerCount()).toBe(0)
  })
})
