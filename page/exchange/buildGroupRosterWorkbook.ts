// The roster of the groups as an .xlsx workbook (sheet "分组名单"): one row
// per student, groups in order.
import { singleSheetWorkbook } from './singleSheetWorkbook'
import type { Student, StudentGroup } from './types'

const genderTexts = { male: '男', female: '女' } as const

export function buildGroupRosterWorkbook(groups: readonly StudentGroup[], students: readonly Student[]): Uint8Array {
  const byId = new Map(students.map((student) => [student.id, student]))
  const rows: string[][] = [['组号', '学号', '姓名', '性别']]
  groups.forEach((group, index) => {
    for (const id of group) {
      const student = byId.get(id)
      if (!student) continue
      rows.push([`第 ${index + 1} 组`, student.studentNo, student.name, genderTexts[student.gender]])
    }
  })
  return singleSheetWorkbook('分组名单', rows, [10, 12, 14, 8])
}
