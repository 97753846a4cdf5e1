// A host failure as the page reads it: always a plain text, since callers
// read words in failures (a duplicate is found by its text), also when the
// transport itself breaks with something else.
export function failureText(failure: unknown): string {
  if (typeof failure === 'string') return failure
  if (failure instanceof Error) return failure.message
  try {
    return JSON.stringify(failure) ?? String(failure)
  } catch {
    return String(failure)
  }
}
