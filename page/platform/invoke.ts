// The page's one door to the host. The host places a transport object on the
// global scope (`__QUILLANE_IPC__`, from its injected bridge script,
// injected/bridge.ts; Node tests make the same transport against the test
// host). Calls made before it appears wait in a queue and go out in order
// once it does.

import { failureText } from './failureText'

export type HostPayload = Record<string, unknown> | Uint8Array | ArrayBuffer | number[]

export interface InvokeOptions {
  headers?: Record<string, string>
  // For an answer that is a list the host writes one item per line (a
  // select's rows): may be called with its leading items, in order, before
  // the whole list answers. A transport may also never call it.
  onItems?: (items: unknown[]) => void
}

export interface HostTransport {
  // Resolves with the parsed JSON answer or an ArrayBuffer for a byte answer;
  // rejects with the failure text itself (a string).
  invoke(
    command: string,
    payload: HostPayload,
    headers: Record<string, string>,
    onItems?: (items: unknown[]) => void,
  ): Promise<unknown>
}

declare global {
  var __QUILLANE_IPC__: HostTransport | undefined
}

export const bridgePollMs = 50
let waiting: Array<() => void> = []
let polling: ReturnType<typeof setInterval> | undefined

function whenBridgeReady(): Promise<HostTransport> {
  const transport = globalThis.__QUILLANE_IPC__
  // A call must not overtake calls still queued before it.
  if (transport && waiting.length === 0) return Promise.resolve(transport)
  return new Promise((resolve) => {
    waiting.push(() => resolve(globalThis.__QUILLANE_IPC__!))
    if (polling === undefined) {
      polling = setInterval(() => {
        if (!globalThis.__QUILLANE_IPC__) return
        clearInterval(polling)
        polling = undefined
        const ready = waiting
        waiting = []
        for (const release of ready) release()
      }, bridgePollMs)
    }
  })
}

// Every rejection is a plain text (failureText.ts).
export function invokeHost<T = unknown>(
  command: string,
  args: HostPayload = {},
  options: InvokeOptions = {},
): Promise<T> {
  const headers = options.headers ?? {}
  const { onItems } = options
  const transport = globalThis.__QUILLANE_IPC__
  // Straight to the transport when it is there and nothing waits before this call.
  try {
    const answer =
      transport && waiting.length === 0
        ? transport.invoke(command, args, headers, onItems)
        : whenBridgeReady().then((ready) => ready.invoke(command, args, headers, onItems))
    return answer.then(undefined, rejectWithText) as Promise<T>
  } catch (failure) {
    return Promise.reject(failureText(failure))
  }
}

function rejectWithText(failure: unknown): never {
  throw failureText(failure)
}
