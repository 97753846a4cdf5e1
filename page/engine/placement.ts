import { isEvenCell } from './grid'
import { placeStudent, type SeatMap, type StudentMap } from './seatMaps'
import type { SeatPosition, SeatStudent } from './types'

/**
 * One placement pass: seats the students on the cells and answers those left
 * without a cell. With alternation the pass's own majority (males when equal)
 * takes the even cells and the minority the odd ones; leftovers of each then
 * take the other parity's free cells. Cells enter the seat map as taken.
 */
export function placeStudents(
  students: readonly SeatStudent[],
  cells: readonly SeatPosition[],
  alternate: boolean,
  seatMap: SeatMap,
  studentMap: StudentMap,
): SeatStudent[] {
  if (!alternate) {
    students.slice(0, cells.length).forEach((student, i) => placeStudent(student.id, cells[i], seatMap, studentMap))
    return students.slice(cells.length)
  }
  const males = students.filter((student) => student.gender === 'male')
  const females = students.filter((student) => student.gender !== 'male')
  const [majority, minority] = males.length >= females.length ? [males, females] : [females, males]
  const evenCells = cells.filter(isEvenCell)
  const oddCells = cells.filter((cell) => !isEvenCell(cell))

  const majorityOnEven = Math.min(majority.length, evenCells.length)
  const minorityOnOdd = Math.min(minority.length, oddCells.length)
  for (let i = 0; i < majorityOnEven; i++) placeStudent(majority[i].id, evenCells[i], seatMap, studentMap)
  for (let i = 0; i < minorityOnOdd; i++) placeStudent(minority[i].id, oddCells[i], seatMap, studentMap)

  const majorityLeft = majority.slice(majorityOnEven)
  const minorityLeft = minority.slice(minorityOnOdd)
  const freeOdd = oddCells.slice(minorityOnOdd)
  const freeEven = evenCells.slice(majorityOnEven)
  const majorityOnOdd = Math.min(majorityLeft.length, freeOdd.length)
  const minorityOnEven = Math.min(minorityLeft.length, freeEven.length)
  for (let i = 0; i < majorityOnOdd; i++) placeStudent(majorityLeft[i].id, freeOdd[i], seatMap, studentMap)
  for (let i = 0; i < minorityOnEven; i++) placeStudent(minorityLeft[i].id, freeEven[i], seatMap, studentMap)

  return [...majorityLeft.slice(majorityOnOdd), ...minorityLeft.slice(minorityOnEven)]
}
