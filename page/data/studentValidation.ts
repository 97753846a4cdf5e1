// The checks every student must pass, first failing check first.

import type { StudentInput } from './types'

export const maxStudentsPerClass = 70

export function validateStudent(input: StudentInput): string | undefined {
  // Rows from a workbook may be anything; a row that is no object has no number.
  if (typeof input !== 'object' || input === null) return '学号不能为空'
  if (typeof input.studentNo !== 'string' || input.studentNo.trim() === '') return '学号不能为空'
  if (typeof input.name !== 'string' || input.name.trim() === '') return '姓名不能为空'
  if (input.gender !== 'male' && input.gender !== 'female') return '性别必须为男或女'
  const height = input.heightCm
  if (height !== undefined && height !== null && !(Number.isInteger(height) && height > 0)) {
    return '身高必须为正整数（cm）'
  }
  const score = input.score
  if (score !== undefined && score !== null && (typeof score !== 'number' || Number.isNaN(score))) {
    return '成绩必须为数字'
  }
  return undefined
}
