// Finds elements the way a teacher finds them: by what they are (their role)
// and the name they show, or by the text they show, never by their place in
// the markup. The name is the aria-label when there is one, a field's label
// otherwise, else the text, spaces trimmed and joined.

interface ElementOfRole {
  button: HTMLButtonElement
  tab: HTMLButtonElement
  radio: HTMLInputElement
  spinbutton: HTMLInputElement
  region: HTMLElement
  listitem: HTMLLIElement
}
export type Role = keyof ElementOfRole

// The elements that have a role without saying so; an explicit role wins. A
// section is a region only when it is named.
const implicit: Record<Role, string> = {
  button: 'button:not([role])',
  tab: '',
  radio: 'input[type="radio"]:not([role])',
  spinbutton: 'input[type="number"]:not([role])',
  region: 'section[aria-label]:not([role])',
  listitem: 'li:not([role])',
}

const spaced = (text: string | null) => (text ?? '').replace(/\s+/g, ' ').trim()

export function accessibleName(element: Element): string {
  const label = element.getAttribute('aria-label')?.trim()
  if (label) return label
  if (element instanceof HTMLInputElement) {
    const labels = element.labels && element.labels.length > 0 ? [...element.labels] : [element.closest('label')]
    return labels.map((each) => spaced(each?.textContent ?? '')).filter(Boolean).join(' ')
  }
  return spaced(element.textContent)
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

/** The innermost elements whose whole shown text is `text` (or matches it), as a teacher reads it. */
export function allByText(text: string | RegExp, root: ParentNode = document.body): HTMLElement[] {
  const shown = (element: Element) => {
    const words = spaced(element.textContent)
    return typeof text === 'string' ? words === text : text.test(words)
  }
  return [...root.querySelectorAll<HTMLElement>('*')].filter(
    (element) => shown(element) && ![...element.children].some(shown),
  )
}

/** The first of `allByText`, if any. */
export function byText(text: string | RegExp, root: ParentNode = document.body): HTMLElement | undefined {
  return allByText(text, root)[0]
}
