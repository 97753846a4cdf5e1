// The page's bridge for Node tests: speaks the host's IPC wire over HTTP to
// the test host, and records every call so a test can see what was sent.

import { request } from 'node:http'
import type { HostPayload, HostTransport } from '../../../platform/invoke'

export interface SentCall {
  command: string
  payload: HostPayload
  headers: Record<string, string>
}

interface Answer {
  status: number
  type: string
  body: Buffer
}

// One connection per call: on a kept-alive connection small answers wait for
// delayed acknowledgements, some 40 ms each.
function post(url: string, headers: Record<string, string>, body: Buffer): Promise<Answer> {
  return new Promise((resolve, reject) => {
    const call = request(url, { method: 'POST', headers, agent: false }, (response) => {
      const chunks: Buffer[] = []
      response.on('data', (chunk: Buffer) => chunks.push(chunk))
      response.on('end', () =>
        resolve({
          status: response.statusCode ?? 0,
          type: String(response.headers['content-type'] ?? ''),
          body: Buffer.concat(chunks),
        }),
      )
      response.on('error', reject)
    })
    call.on('error', reject)
    call.end(body)
  })
}

export class NodeTransport implements HostTransport {
  readonly sent: SentCall[] = []

  constructor(
    private readonly ipcBase: string,
    private readonly key: string,
  ) {}

  commands(): string[] {
    return this.sent.map((call) => call.command)
  }

  async invoke(command: string, payload: HostPayload, headers: Record<string, string>): Promise<unknown> {
    this.sent.push({ command, payload, headers })
    const bytes = payload instanceof Uint8Array || payload instanceof ArrayBuffer
    const body = bytes
      ? Buffer.from(payload instanceof ArrayBuffer ? new Uint8Array(payload) : payload)
      : Buffer.from(JSON.stringify(payload))
    const answer = await post(
      this.ipcBase + encodeURIComponent(command),
      {
        ...headers,
        'Quillane-Invoke-Key': this.key,
        'Content-Type': bytes ? 'application/octet-stream' : 'application/json',
        'Content-Length': String(body.length),
      },
      body,
    )
    if (answer.type.includes('application/octet-stream')) {
      if (answer.status !== 200) throw answer.body.toString('utf8')
      const { buffer, byteOffset, byteLength } = answer.body
      return buffer.slice(byteOffset, byteOffset + byteLength)
    }
    const text = answer.body.toString('utf8')
    const value = answer.type.includes('application/json') ? JSON.parse(text) : text
    if (answer.status !== 200) throw value
    return value
  }
}
