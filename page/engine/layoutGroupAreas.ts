import { isValidGroupNumber } from './groupNumbers'
import { makeGroups } from './makeGroups'
import type {
  AreaSeat,
  GroupArea,
  GroupingStudent,
  GroupLayoutOptions,
  GroupLayoutResult,
  StudentGroup,
} from './types'

/**
 * Forms the groups and gives each an area of equal width and height on the
 * class grid, layoutCols areas side by side with one empty column between
 * them, area rows touching. Fails with "capacity" when the columns (w < 1) or
 * the rows run out, naming which in `lacking`, and with "invalid_option" for a group size or an areas per
 * row that is not a whole number of at least 1.
 */
export function layoutGroupAreas(
  students: readonly GroupingStudent[],
  options: GroupLayoutOptions,
): GroupLayoutResult {
  const { rows, cols, groupSize, layoutCols, strategy, remainder, seed } = options
  if (!isValidGroupNumber(groupSize)) return { ok: false, reason: 'invalid_option', option: 'groupSize' }
  if (!isValidGroupNumber(layoutCols)) return { ok: false, reason: 'invalid_option', option: 'layoutCols' }

  const groups = makeGroups(students, { groupSize, strategy, remainder, seed })
  const width = Math.floor((cols - (layoutCols - 1)) / layoutCols)
  // Written as "not at least" so that a grid size that is not a number fails too.
  if (!(width >= 1)) return { ok: false, reason: 'capacity', lacking: 'cols', needed: 2 * layoutCols - 1, available: cols }

  const largest = Math.max(0, ...groups.map((group) => group.length))
  const height = Math.ceil(largest / width)
  const rowsNeeded = Math.ceil(groups.length / layoutCols) * height
  if (!(rowsNeeded <= rows)) return { ok: false, reason: 'capacity', lacking: 'rows', needed: rowsNeeded, available: rows }

  const areas = groups.map((group, x) => areaOf(group, x, layoutCols, width, height))
  return { ok: true, areas, groups }
}

function areaOf(group: StudentGroup, x: number, layoutCols: number, width: number, height: number): GroupArea {
  const topRow = Math.floor(x / layoutCols) * height
  const leftCol = (x % layoutCols) * (width + 1)
  const seats: AreaSeat[] = []
  for (let r = 0; r < height; r++) {
    for (let c = 0; c < width; c++) {
      seats.push({ row: topRow + r, col: leftCol + c, studentId: group[r * width + c] ?? null })
    }
  }
  return { group: x + 1, bounds: { topRow, leftCol, width, height }, seats }
}
