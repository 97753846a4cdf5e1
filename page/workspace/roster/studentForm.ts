// The student dialog's fields and the StudentInput they stand for. Numbers
// are kept as typed, so an empty field stays empty instead of reading as 0.
import type { Gender, Student, StudentInput } from '../../data/types'

export interface StudentForm {
  studentNo: string
  name: string
  gender: Gender
  // A number input may hand back a number once the text reads as one.
  heightCm: string | number
  score: string | number
  focusFront: boolean
  note: string
}

export function initialStudentForm(): StudentForm {
  return { studentNo: '', name: '', gender: 'male', heightCm: '', score: '', focusFront: false, note: '' }
}

function numberOrNull(field: string | number): number | null {
  const text = String(field).trim()
  return text === '' ? null : Number(text)
}

/** What the dialog hands the repository; its checks decide what passes. */
export function studentInputFromForm(form: StudentForm): StudentInput {
  const note = form.note.trim()
  return {
    studentNo: form.studentNo.trim(),
    name: form.name.trim(),
    gender: form.gender,
    heightCm: numberOrNull(form.heightCm),
    score: numberOrNull(form.score),
    focusFront: form.focusFront,
    note: note === '' ? null : note,
  }
}

export function studentFormFromStudent(student: Student): StudentForm {
  return {
    studentNo: student.studentNo,
    name: student.name,
    gender: student.gender,
    heightCm: student.heightCm === null ? '' : String(student.heightCm),
    score: student.score === null ? '' : String(student.score),
    focusFront: student.focusFront,
    note: student.note ?? '',
  }
}
