import { describe, expect, it } from 'vitest'
import { buildSeatingWorkbook } from './buildSeatingWorkbook'
import { readWritten, student } from './testing/fixtures'
import type { PodiumSide, SeatAssignment } from './types'

const ann = student('安安', { id: 11 })
const bo = student('博博', { id: 12 })
const seated: SeatAssignment[] = [
  { seat: { row: 1, col: 1 }, studentId: ann.id },
  { seat: { row: 2, col: 3 }, studentId: bo.id },
]

describe('buildSeatingWorkbook', () => {
  // A 2 x 3 class with students at (1, 1) and (2, 3); null marks a cell the sheet does not have.
  it.each<[PodiumSide, (string | null)[][], number]>([
    ['top', [['讲台', null, null], ['安安', '', ''], ['', '', '博博']], 3],
    ['bottom', [['安安', '', ''], ['', '', '博博'], ['讲台', null, null]], 3],
    ['left', [['讲台', '安安', '', ''], ['讲台', '', '', '博博']], 4],
    ['right', [['安安', '', '', '讲台'], ['', '', '博博', '讲台']], 4],
  ])('podium %s: cells, sheet "座位表", widths of 10', (side, cells, columns) => {
    const written = readWritten(buildSeatingWorkbook({ rows: 2, cols: 3 }, seated, [ann, bo], side))
    expect(written.sheetNames).toEqual(['座位表'])
    expect(written.cells).toEqual(cells)
    expect(written.widths).toEqual(Array(columns).fill(10))
    expect(new Set(written.types)).toEqual(new Set(['s']))
  })

  it('writes text through a shared-string table, never a formula', () => {
    const formulaLike = student('=HYPERLINK("http://x","点我")', { id: 13 })
    const written = readWritten(
      buildSeatingWorkbook({ rows: 1, cols: 2 }, [{ seat: { row: 1, col: 2 }, studentId: formulaLike.id }], [formulaLike], 'top'),
    )
    expect(written.parts).toContain('xl/sharedStrings.xml')
    expect(written.sheetXml).not.toMatch(/<f[ >]/)
    expect(written.sheetXml).not.toMatch(/t="(str|inlineStr|n)"/)
    expect(written.cells[1]).toEqual(['', formulaLike.name])
  })

  it('leaves empty text for a student deleted since, and skips seats the grid no longer has', () => {
    const chart: SeatAssignment[] = [
      { seat: { row: 1, col: 1 }, studentId: 999 },
      { seat: { row: 1, col: 2 }, studentId: ann.id },
      { seat: { row: 3, col: 1 }, studentId: bo.id },
    ]
    expect(readWritten(buildSeatingWorkbook({ rows: 1, cols: 2 }, chart, [ann, bo], 'bottom')).cells).toEqual([
      ['', '安安'],
      ['讲台', null],
    ])
  })
})
