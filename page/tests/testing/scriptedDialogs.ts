// The test host's scripted answers to the native open and save dialogs, and
// what it recorded (docs/ipc.md).
import { testCallHeaders, type RunningTestHost } from './testHost'

export interface DialogRecord {
  requests: { kind: string; filters?: unknown; proposedName?: string }[]
  messages: unknown[]
  opened: string[]
}

async function call(host: RunningTestHost, method: string, body?: unknown): Promise<Response> {
  const answer = await fetch(`${host.origin}/__test/dialogs`, {
    method,
    headers: testCallHeaders(host),
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  if (!answer.ok) throw new Error(`scripted dialogs ${method} answered ${answer.status}`)
  return answer
}

export async function queueDialogAnswers(
  host: RunningTestHost,
  answers: { open?: (string | string[] | null)[]; save?: (string | null)[] },
): Promise<void> {
  await call(host, 'POST', answers)
}

export async function recordedDialogs(host: RunningTestHost): Promise<DialogRecord> {
  return (await (await call(host, 'GET')).json()) as DialogRecord
}

export async function forgetDialogs(host: RunningTestHost): Promise<void> {
  await call(host, 'DELETE')
}
