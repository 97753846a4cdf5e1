// Waiting for a dialog the way a teacher does: until it stands still where it
// is shown. On a busy machine its fade and scale can take many frames, and a
// place measured or pressed meanwhile is not where the panel comes to rest.
import type { Locator } from 'playwright-core'

export async function waitForSettledDialog(dialog: Locator): Promise<void> {
  await dialog.waitFor({ state: 'visible' })
  await dialog.evaluate(
    (panel) =>
      new Promise<void>((settled) => {
        const layers = [panel, panel.parentElement!]
        // The transition classes are gone once the framework saw the end of
        // the opening; the second look covers a transition still running.
        const moving = () =>
          layers.some((layer) => /-(enter|leave)-(from|active|to)\b/.test(layer.className) || layer.getAnimations().length > 0)
        const look = () => (moving() ? requestAnimationFrame(look) : settled())
        look()
      }),
  )
}
