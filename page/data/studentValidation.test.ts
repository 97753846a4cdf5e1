import { describe, expect, it } from 'vitest'
import { validateStudent } from './studentValidation'
import type { StudentInput } from './types'

const valid: StudentInput = { studentNo: '01', name: '李雷', gender: 'male', heightCm: 150, score: 88.5 }

describe('validateStudent', () => {
  it.each<[string, Partial<Record<keyof StudentInput, unknown>>, string | undefined]>([
    ['a complete student', {}, undefined],
    ['blanks around the number', { studentNo: ' 12 ' }, undefined],
    ['no height, score or note', { heightCm: null, score: undefined, note: null }, undefined],
    ['a score of 0', { score: 0 }, undefined],
    ['a blank number', { studentNo: '   ' }, '学号不能为空'],
    ['a blank name', { name: '' }, '姓名不能为空'],
    ['an unknown gender', { gender: '男' }, '性别必须为男或女'],
    ['a height of 0', { heightCm: 0 }, '身高必须为正整数（cm）'],
    ['a fractional height', { heightCm: 150.5 }, '身高必须为正整数（cm）'],
    ['a negative height', { heightCm: -3 }, '身高必须为正整数（cm）'],
    ['a score that is NaN', { score: Number.NaN }, '成绩必须为数字'],
    ['a score that is a text', { score: '90' }, '成绩必须为数字'],
    ['the first failing check wins', { studentNo: '', name: '', heightCm: 0 }, '学号不能为空'],
  ])('%s', (_, change, expected) => {
    expect(validateStudent({ ...valid, ...change } as StudentInput)).toBe(expected)
  })

  it('answers a row that is no object instead of throwing', () => {
    expect(validateStudent(null as unknown as StudentInput)).toBe('学号不能为空')
  })
})
