// Placed by the host in every page it serves: window.alert goes to
// "plugin:dialog|message" (not awaited), window.confirm to
// "plugin:dialog|confirm" (answers a promise), both through the bridge.

export function installDialogs(): void {
  const send = async (command: string, message: unknown) =>
    globalThis.__QUILLANE_IPC__!.invoke(command, { message: String(message) }, {})
  window.alert = (message) => {
    send('plugin:dialog|message', message).catch(() => {})
  }
  // The host answers a promise of the choice where the page expects a boolean at once.
  ;(window as unknown as { confirm: (message?: string) => Promise<unknown> }).confirm = async (message) =>
    send('plugin:dialog|confirm', message)
}
