// What the engine is handed of a student: the record less its class, note
// and times, so nothing the engine keeps or answers carries them.
import type { SeatStudent } from '../engine'
import type { Student } from './types'

export function engineStudent({ id, studentNo, name, gender, heightCm, score, focusFront }: Student): SeatStudent {
  return { id, studentNo, name, gender, heightCm, score, focusFront }
}
