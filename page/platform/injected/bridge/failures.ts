// Every failure reaches the caller as a plain text, never as an Error.

// The text of a failed answer: the host sends it as a JSON string.
export const failureText = (status: number, payload: string): string => {
  try {
    const value: unknown = JSON.parse(payload)
    return typeof value === 'string' ? value : payload
  } catch {
    return payload || 'host answered ' + status
  }
}

export const asText = (error: unknown): never => {
  throw typeof error === 'string' ? error : String((error as { message?: unknown } | null)?.message || error)
}
