// Builds an element's class list from texts, numbers and {class: flag}
// objects; falsy parts are skipped, object keys kept in their own order.

export type ClassPart = string | number | boolean | null | undefined | Record<string, unknown>

export function joinClasses(...parts: ClassPart[]): string {
  const pieces: string[] = []
  for (const part of parts) {
    if (!part) continue
    if (typeof part === 'string' || typeof part === 'number') {
      pieces.push(String(part))
    } else if (typeof part === 'object') {
      for (const [name, on] of Object.entries(part)) if (on) pieces.push(name)
    }
  }
  return pieces.join(' ')
}
