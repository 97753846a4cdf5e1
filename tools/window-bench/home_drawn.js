// Tells the host when the home page's first frame is on screen: the frame
// after the one in which its heading first appears.
(() => {
  if (window.top !== window) return
  const drawn = () => {
    const heading = document.querySelector('h1')
    return heading !== null && heading.textContent.includes('我的班级')
  }
  const observer = new MutationObserver(() => {
    if (!drawn()) return
    observer.disconnect()
    requestAnimationFrame(() => requestAnimationFrame(() => window.webkit.messageHandlers.bench.postMessage(['drawn'])))
  })
  observer.observe(document, { childList: true, subtree: true, characterData: true })
})()
