// Card decorations cycle with the card's position in the list, not with
// the class, so the same class can wear another one after a delete.
export type IllustrationKind = 'student' | 'book' | 'star'

export interface CardIllustration {
  kind: IllustrationKind
  color: string
}

export const cardIllustrations: readonly CardIllustration[] = [
  { kind: 'student', color: '#19c8b9' },
  { kind: 'book', color: '#e59266' },
  { kind: 'star', color: '#f7cd67' },
]

export function illustrationFor(index: number): CardIllustration {
  return cardIllustrations[index % cardIllustrations.length]
}
