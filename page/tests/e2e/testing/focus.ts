// What has the keyboard's focus, as a teacher working by keyboard meets it:
// its accessible name, and whether it sits in a dialog.
import type { Page } from 'playwright-core'

export interface Focused {
  name: string
  inDialog: boolean
}

export function focused(page: Page): Promise<Focused> {
  return page.evaluate(() => {
    const active = document.activeElement as HTMLElement | null
    return {
      name: (active?.getAttribute('aria-label') ?? active?.textContent ?? '').replace(/\s+/g, ' ').trim(),
      inDialog: !!active?.closest('[role="dialog"]'),
    }
  })
}
