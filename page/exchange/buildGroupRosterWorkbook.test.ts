import { describe, expect, it } from 'vitest'
import { buildGroupRosterWorkbook } from './buildGroupRosterWorkbook'
import { readWritten, student } from './testing/fixtures'

describe('buildGroupRosterWorkbook', () => {
  it('lists groups in order and ids in group order, numbers as text, unknown ids left out', () => {
    const students = [
      student('一号', { id: 1, studentNo: '001', gender: 'female' }),
      student('二号', { id: 2, studentNo: '2', gender: 'male' }),
      student('三号', { id: 3, studentNo: '0003', gender: 'male' }),
    ]
    const written = readWritten(buildGroupRosterWorkbook([[3, 99, 1], [2]], students))
    expect(written.sheetNames).toEqual(['分组名单'])
    expect(written.cells).toEqual([
      ['组号', '学号', '姓名', '性别'],
      ['第 1 组', '0003', '三号', '男'],
      ['第 1 组', '001', '一号', '女'],
      ['第 2 组', '2', '二号', '男'],
    ])
    expect(written.widths).toEqual([10, 12, 14, 8])
    expect(new Set(written.types)).toEqual(new Set(['s']))
    expect(written.parts).toContain('xl/sharedStrings.xml')
  })
})
