// The caption of a button that shows a busy state.
export function busyLabel(busy: boolean, idleText: string, busyText: string): string {
  return busy ? busyText : idleText
}
