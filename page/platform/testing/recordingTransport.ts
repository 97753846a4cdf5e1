// A stand-in for the host's bridge in unit tests: records every call and
// answers through a function the test gives.

import type { HostPayload, HostTransport } from '../invoke'

export interface RecordedCall {
  command: string
  payload: HostPayload
  headers: Record<string, string>
  // Given by callers that take a long list's leading items early.
  onItems?: (items: unknown[]) => void
}

export type Answer = (call: RecordedCall) => unknown

export function installRecordingTransport(answer: Answer = () => null) {
  const calls: RecordedCall[] = []
  const transport: HostTransport = {
    async invoke(command, payload, headers, onItems) {
      const call = { command, payload, headers, onItems }
      calls.push(call)
      return answer(call)
    },
  }
  globalThis.__QUILLANE_IPC__ = transport
  return {
    calls,
    commands: () => calls.map((call) => call.command),
    uninstall: () => {
      globalThis.__QUILLANE_IPC__ = undefined
    },
  }
}
