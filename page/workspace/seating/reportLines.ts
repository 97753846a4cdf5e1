// The lines of the report banner: one per rule the last grid generation had
// to break, each naming the students concerned.
import type { ArrangeReport } from '../../engine'
import type { Student } from '../../data/types'

/** A student's name, or the bare id when the roster has no such student. */
export function studentLabel(studentById: ReadonlyMap<number, Student>, id: number): string {
  return studentById.get(id)?.name ?? String(id)
}

export function reportLines(report: ArrangeReport | null, studentById: ReadonlyMap<number, Student>): string[] {
  if (!report) return []
  const names = (ids: number[]) => ids.map((id) => studentLabel(studentById, id)).join('、')
  const lines: string[] = []
  if (report.overflowStudentIds.length > 0) {
    lines.push(`座位不足，${report.overflowStudentIds.length} 名学生未能安排：${names(report.overflowStudentIds)}`)
  }
  if (report.unsatisfiedExclusions.length > 0) {
    const pairs = report.unsatisfiedExclusions.map(
      ({ aId, bId }) => `${studentLabel(studentById, aId)}↔${studentLabel(studentById, bId)}`,
    )
    lines.push(`以下打散对仍相邻：${pairs.join('、')}`)
  }
  if (report.focusFrontViolatedIds.length > 0) {
    lines.push(`以下重点关注学生未能进入前 3 排：${names(report.focusFrontViolatedIds)}`)
  }
  if (report.isolationViolatedIds.length > 0) {
    lines.push(`以下学生的隔离要求无法满足（无可用空位腾空）：${names(report.isolationViolatedIds)}`)
  }
  return lines
}
