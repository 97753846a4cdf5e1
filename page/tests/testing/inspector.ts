// Runs script in the real window's page through the webview's remote
// inspector (the program started with WEBKIT_INSPECTOR_HTTP_SERVER), so the
// window's own engine runs it and nothing in the program changes.
import { createServer } from 'node:net'

/** A loopback port free at the time of asking, for the inspector to listen on. */
export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer()
    server.once('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number }
      server.close(() => resolve(port))
    })
  })
}

interface Pending {
  resolve(value: unknown): void
  reject(error: Error): void
}

interface RemoteObject {
  type: string
  value?: unknown
  objectId?: string
  description?: string
}

interface Evaluated {
  result: RemoteObject
  wasThrown?: boolean
}

export class InspectorSession {
  private next = 0
  private readonly pending = new Map<number, Pending>()

  private constructor(
    private readonly socket: WebSocket,
    private targetId: string,
  ) {
    socket.addEventListener('message', (event) => this.dispatch(String(event.data)))
  }

  // Waits until the inspector's listing at `address` shows the view, then
  // joins it. A socket opened before the view is listed is refused for good.
  static async connect(address: string, timeoutMs = 60000): Promise<InspectorSession> {
    const started = Date.now()
    for (;;) {
      const listing = await fetch(`http://${address}/`).then((answer) => answer.text()).catch(() => '')
      const path = /\/socket\/\d+\/\d+\/WebPage/.exec(listing)?.[0]
      if (path) return InspectorSession.join(`ws://${address}${path}`)
      if (Date.now() - started > timeoutMs) throw new Error(`the inspector at ${address} listed no view`)
      await new Promise((done) => setTimeout(done, 100))
    }
  }

  private static join(url: string): Promise<InspectorSession> {
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(url)
      const timer = setTimeout(() => reject(new Error('no page target announced')), 15000)
      socket.addEventListener('error', () => reject(new Error(`inspector socket failed: ${url}`)))
      socket.addEventListener('message', function first(event) {
        const message = JSON.parse(String(event.data)) as { method?: string; params?: { targetInfo?: { targetId: string; type: string } } }
        if (message.method !== 'Target.targetCreated' || message.params?.targetInfo?.type !== 'page') return
        clearTimeout(timer)
        socket.removeEventListener('message', first)
        resolve(new InspectorSession(socket, message.params.targetInfo.targetId))
      })
    })
  }

  private dispatch(text: string): void {
    const outer = JSON.parse(text) as {
      method?: string
      params?: { message?: string; targetInfo?: { targetId: string; type: string }; newTargetId?: string }
    }
    // Loading the program's page from the blank start may put it in a new target.
    if (outer.method === 'Target.targetCreated' && outer.params?.targetInfo?.type === 'page') {
      this.targetId = outer.params.targetInfo.targetId
    }
    if (outer.method === 'Target.didCommitProvisionalTarget' && outer.params?.newTargetId) {
      this.targetId = outer.params.newTargetId
    }
    if (outer.method !== 'Target.dispatchMessageFromTarget' || !outer.params?.message) return
    const inner = JSON.parse(outer.params.message) as { id?: number; result?: unknown; error?: { message: string } }
    if (inner.id === undefined) return
    const waiting = this.pending.get(inner.id)
    if (!waiting) return
    this.pending.delete(inner.id)
    if (inner.error) waiting.reject(new Error(inner.error.message))
    else waiting.resolve(inner.result)
  }

  // A call lost with a document that went away is given up after `timeoutMs`.
  private send<T>(method: string, params: object, timeoutMs: number): Promise<T> {
    const id = ++this.next
    const message = JSON.stringify({ id, method, params })
    return new Promise<T>((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id)
        reject(new Error(`${method} got no answer in ${timeoutMs} ms`))
      }, timeoutMs)
      this.pending.set(id, {
        resolve: (value) => (clearTimeout(timer), resolve(value as T)),
        reject: (error) => (clearTimeout(timer), reject(error)),
      })
      this.socket.send(
        JSON.stringify({ id, method: 'Target.sendMessageToTarget', params: { targetId: this.targetId, message } }),
      )
    })
  }

  // Evaluates `expression`, which answers a plain value or a promise of one;
  // `userGesture` runs it as if a click had asked for it.
  async evaluate<T>(expression: string, timeoutMs = 180000, { userGesture = false } = {}): Promise<T> {
    const params = { expression, returnByValue: false, emulateUserGesture: userGesture }
    let answer = await this.send<Evaluated>('Runtime.evaluate', params, timeoutMs)
    if (!answer.wasThrown && answer.result.type === 'object' && answer.result.objectId) {
      answer = await this.send<Evaluated>('Runtime.awaitPromise', {
        promiseObjectId: answer.result.objectId,
        returnByValue: true,
      }, timeoutMs)
    }
    if (answer.wasThrown) throw new Error(`page script failed: ${answer.result.description ?? JSON.stringify(answer.result)}`)
    return answer.result.value as T
  }

  close(): void {
    this.socket.close()
  }
}
