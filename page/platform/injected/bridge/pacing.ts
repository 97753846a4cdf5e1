// When the reading of a long list gives the page its turns back.

export interface Pacing {
  // Whether the page draws frames at all (Node does not).
  readonly drawsFrames: boolean
  // Two frames drawn (the one that draws new rows and the one that shows them
  // painted), or 500 ms, whichever comes first; at once where nothing draws.
  drawn(): Promise<void>
  // A task of its own, as soon as it is its turn.
  nextTask(): Promise<void>
  clock(): number
}

// While the host answers, frames come seldom; a page the teacher cannot see
// draws none, so the wait for them is bounded.
const framesBoundMs = 500
// A message the window posts to itself is a task that runs as soon as it
// is its turn: a zero timeout is held back 4 ms once nested, and the
// webview carries a MessageChannel's messages through another process.
const turnMark = 'quillane:next-task'

export function createPacing(): Pacing {
  const drawsFrames = typeof requestAnimationFrame === 'function'
  const drawn = () =>
    new Promise<void>((resolve) => {
      if (!drawsFrames) return resolve()
      const bound = setTimeout(resolve, framesBoundMs)
      requestAnimationFrame(() =>
        requestAnimationFrame(() => {
          clearTimeout(bound)
          setTimeout(resolve, 0)
        }),
      )
    })
  const clock = () => (typeof performance === 'object' ? performance.now() : Date.now())
  const turns: (() => void)[] = []
  let listening = false
  const nextTask = () =>
    new Promise<void>((resolve) => {
      if (typeof window !== 'object' || typeof window.postMessage !== 'function') return void setTimeout(resolve, 0)
      if (!listening) {
        listening = true
        window.addEventListener(
          'message',
          (event: MessageEvent) => {
            if (event.source !== window || event.data !== turnMark) return
            event.stopImmediatePropagation()
            turns.shift()?.()
          },
          true,
        )
      }
      turns.push(resolve)
      window.postMessage(turnMark, '*')
    })
  return { drawsFrames, drawn, nextTask, clock }
}
