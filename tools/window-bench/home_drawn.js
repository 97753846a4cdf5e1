// Tells the host when the home page's first frame is on screen: the frame
// after the one in which its heading first appears. It also hands over the
// page's own clock at that frame and when the document had arrived, so the
// page's part of the start can be told from the process's.
(() => {
  if (window.top !== window) return
  const drawn = () => {
    const heading = document.querySelector('h1')
    return heading !== null && heading.textContent.includes('我的班级')
  }
  let headingMs = null
  const report = () => {
    const navigation = performance.getEntriesByType('navigation')[0]
    const page = {
      drawnMs: performance.now(),
      headingMs,
      documentLoadedMs: navigation && navigation.responseEnd > 0 ? navigation.responseEnd : null,
      contentLoadedMs: navigation && navigation.domContentLoadedEventStart > 0 ? navigation.domContentLoadedEventStart : null,
    }
    window.webkit.messageHandlers.bench.postMessage(['drawn', page])
  }
  const observer = new MutationObserver(() => {
    if (!drawn()) return
    headingMs = performance.now()
    observer.disconnect()
    requestAnimationFrame(() => requestAnimationFrame(report))
  })
  observer.observe(document, { childList: true, subtree: true, characterData: true })
})()
