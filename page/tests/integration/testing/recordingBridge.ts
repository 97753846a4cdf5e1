// The page's own bridge (platform/injected/bridge.ts, the script the host
// places in every page) pointed at the test host, with every call recorded
// so a test can see what was sent. Node has no script message channel, so
// every call goes by fetch, long lists streamed as in a browser.

import type { HostPayload, HostTransport } from '../../../platform/invoke'
import { createHostTransport } from '../../../platform/injected/bridge'

export interface SentCall {
  command: string
  payload: HostPayload
  headers: Record<string, string>
}

export interface RecordingBridge extends HostTransport {
  readonly sent: SentCall[]
  commands(): string[]
}

export function recordingBridge(ipcBase: string, key: string): RecordingBridge {
  const bridge = createHostTransport(ipcBase, key)
  const sent: SentCall[] = []
  return {
    sent,
    commands: () => sent.map((call) => call.command),
    invoke(command, payload, headers, onItems) {
      sent.push({ command, payload, headers })
      return bridge.invoke(command, payload, headers, onItems)
    },
  }
}
