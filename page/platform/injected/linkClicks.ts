// Placed by the host in every page it serves: a click on an http(s), mailto
// or tel link that would open a new window (target "_blank", or Ctrl or Shift
// held) opens it through "plugin:opener|open_url" instead.

export function installLinkClicks(): void {
  const external = ['http:', 'https:', 'mailto:', 'tel:']
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return
    const anchor = event.composedPath().find((node) => node && (node as Node).nodeName === 'A') as
      | HTMLAnchorElement
      | undefined
    if (!anchor || !anchor.href) return
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return
    let url: URL
    try {
      url = new URL(anchor.href)
    } catch {
      return
    }
    if (!external.includes(url.protocol)) return
    event.preventDefault()
    Promise.resolve()
      .then(() => globalThis.__QUILLANE_IPC__!.invoke('plugin:opener|open_url', { url: url.href }, {}))
      .catch(() => {})
  })
}
