// The rule for anything a scrim covers (dialogs, drawers): it asks to close
// only for a click that both began and ended on the scrim itself. A press
// that starts in a field and is let go over the scrim (selecting the typed
// text by dragging) still ends in a click on the scrim, since the browser
// sends it to the nearest element under both ends; that click must not throw
// the form away. The same holds the other way round. The listeners are keyed
// by event name, so a scrim binds them all with v-on="scrim".
export interface ScrimHandlers {
  mousedown: (event: MouseEvent) => void
  mouseup: (event: MouseEvent) => void
  click: (event: MouseEvent) => void
}

export function useScrimClose(close: () => void): ScrimHandlers {
  let pressedOnScrim = false
  let releasedOnScrim = false
  const onScrim = (event: MouseEvent) => event.target === event.currentTarget
  return {
    mousedown(event) {
      pressedOnScrim = onScrim(event)
      releasedOnScrim = false
    },
    mouseup(event) {
      releasedOnScrim = onScrim(event)
    },
    click(event) {
      const closes = pressedOnScrim && releasedOnScrim && onScrim(event)
      pressedOnScrim = false
      releasedOnScrim = false
      if (closes) close()
    },
  }
}
