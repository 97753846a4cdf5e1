// Where focus goes with a dialog: on opening, to its first field, or to its
// first button when it has no field (the "×" only when nothing else is
// there); on closing, back to what had focus when it opened, if that is
// still on the page and focus has not moved on elsewhere. Focus is not
// trapped: Tab walks on out of the dialog as it would anywhere.
const fields = 'input:not([type="hidden"]):not([disabled]), select:not([disabled]), textarea:not([disabled])'
const buttons = 'button:not([disabled])'

function firstToFocus(panel: HTMLElement, closeButton: HTMLElement | null): HTMLElement | null {
  const field = panel.querySelector<HTMLElement>(fields)
  if (field) return field
  const button = [...panel.querySelectorAll<HTMLElement>(buttons)].find((candidate) => candidate !== closeButton)
  return button ?? closeButton
}

export interface DialogFocus {
  opened(panel: HTMLElement, closeButton: HTMLElement | null): void
  closed(): void
}

export function dialogFocus(): DialogFocus {
  let opener: HTMLElement | null = null
  let shownPanel: HTMLElement | null = null
  return {
    opened(panel, closeButton) {
      const active = document.activeElement
      opener = active instanceof HTMLElement && active !== document.body && !panel.contains(active) ? active : null
      shownPanel = panel
      firstToFocus(panel, closeButton)?.focus()
    },
    closed() {
      const panel = shownPanel
      const back = opener
      shownPanel = null
      opener = null
      if (!back || !back.isConnected) return
      const active = document.activeElement
      const focusLeftAlone = !active || active === document.body || (panel?.contains(active) ?? false)
      if (focusLeftAlone) back.focus()
    },
  }
}
