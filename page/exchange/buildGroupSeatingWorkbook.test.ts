import { describe, expect, it } from 'vitest'
import { buildGroupSeatingWorkbook } from './buildGroupSeatingWorkbook'
import { readWritten, student } from './testing/fixtures'
import type { GroupArea, Student } from './types'

/** A width x height area at (topRow, leftCol), seats row-major, filled from the ids given. */
function area(group: number, topRow: number, leftCol: number, width: number, height: number, ids: (number | null)[]): GroupArea {
  const seats = []
  for (let r = 0; r < height; r++) {
    for (let c = 0; c < width; c++) seats.push({ row: topRow + r, col: leftCol + c, studentId: ids[r * width + c] ?? null })
  }
  return { group, bounds: { topRow, leftCol, width, height }, seats }
}

describe('buildGroupSeatingWorkbook', () => {
  // Six groups of 6, areas 2 wide and 3 high, 3 areas per area row, on an 8-column class.
  const students: Student[] = Array.from({ length: 36 }, (_, i) => student(`生${i + 1}`, { id: 100 + i }))
  const areas = [0, 1, 2, 3, 4, 5].map((g) =>
    area(g + 1, Math.floor(g / 3) * 3, (g % 3) * 3, 2, 3, students.slice(g * 6, g * 6 + 6).map((s) => s.id)),
  )

  it('lays six areas out as a 6 x 8 block with the group named in each corner', () => {
    const written = readWritten(buildGroupSeatingWorkbook(areas, students, 'bottom'))
    expect(written.sheetNames).toEqual(['座位表'])
    expect(written.cells).toHaveLength(7)
    expect(written.cells[6]).toEqual(['讲台', ...Array(7).fill(null)])
    const block = written.cells.slice(0, 6)
    expect(block.every((row) => row.length === 8)).toBe(true)
    const corners = [[0, 0], [0, 3], [0, 6], [3, 0], [3, 3], [3, 6]]
    corners.forEach(([r, c], g) => expect(block[r][c]).toBe(`第 ${g + 1} 组\u00b7生${g * 6 + 1}`))
    expect(block[0][1]).toBe('生2')
    expect(block[2][1]).toBe('生6')
    expect(block.map((row) => row[2])).toEqual(Array(6).fill(''))
    expect(block.map((row) => row[5])).toEqual(Array(6).fill(''))
    expect(written.widths).toEqual(Array(8).fill(10))
    expect(new Set(written.types)).toEqual(new Set(['s']))
  })

  it('names the group alone when its corner seat is empty or its student was deleted', () => {
    const chart = [area(1, 0, 0, 2, 1, [null, 100]), area(2, 1, 0, 2, 1, [999, 101])]
    expect(readWritten(buildGroupSeatingWorkbook(chart, students, 'right')).cells).toEqual([
      ['第 1 组', '生1', '讲台'],
      ['第 2 组', '生2', '讲台'],
    ])
  })

  it('leaves out the seats of a hand-edited chart above or left of the grid', () => {
    const chart = [area(1, -1, 0, 1, 2, [100, 101]), area(2, 1, -1, 2, 1, [102, 103])]
    expect(readWritten(buildGroupSeatingWorkbook(chart, students, 'top')).cells).toEqual([['讲台'], ['生2'], ['生4']])
  })

  it('writes a single empty cell beside the podium when no area has seats', () => {
    const written = readWritten(buildGroupSeatingWorkbook([], students, 'left'))
    expect(written.cells).toEqual([['讲台', '']])
    expect(written.widths).toEqual([10, 10])
  })
})
