// Finds elements the way a teacher finds them: by what they are (their role)
// and the name they show, never by their place in the markup. The name is the
// aria-label when there is one, otherwise the text, spaces trimmed and joined.

interface ElementOfRole {
  button: HTMLButtonElement
  tab: HTMLButtonElement
}
export type Role = keyof ElementOfRole

// The elements that have a role without saying so; an explicit role wins.
const implicit: Record<Role, string> = { button: 'button:not([role])', tab: '' }

export function accessibleName(element: Element): string {
  const label = element.getAttribute('aria-label')?.trim()
  return label || (element.textContent ?? '').replace(/\s+/g, ' ').trim()
}

export function allByRole<R extends Role>(role: R, root: ParentNode = document.body): ElementOfRole[R][] {
  const selector = [implicit[role], `[role="${role}"]`].filter(Boolean).join(', ')
  return [...root.querySelectorAll<ElementOfRole[R]>(selector)]
}

/** The first element of `role` whose name is `name` (or matches it), if any. */
export function byRole<R extends Role>(role: R, name: string | RegExp, root: ParentNode = document.body): ElementOfRole[R] | undefined {
  const named = (text: string) => (typeof name === 'string' ? text === name : name.test(text))
  return allByRole(role, root).find((element) => named(accessibleName(element)))
}
