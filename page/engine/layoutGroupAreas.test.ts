import { describe, expect, it } from 'vitest'
import { layoutGroupAreas } from './layoutGroupAreas'
import { makeGroups } from './makeGroups'
import { makeRoster } from './testing/fixtures'
import type { GroupLayoutOptions } from './types'

const layout = (fields: Partial<GroupLayoutOptions>): GroupLayoutOptions => ({
  rows: 8,
  cols: 8,
  groupSize: 6,
  layoutCols: 3,
  strategy: 'random',
  remainder: 'new_group',
  ...fields,
})

describe('layoutGroupAreas', () => {
  it('places areas of equal size row by row with one empty column between them', () => {
    const students = makeRoster(16)
    const result = layoutGroupAreas(students, layout({ rows: 9, cols: 8 }))
    const groups = makeGroups(students, { groupSize: 6, strategy: 'random', remainder: 'new_group' })
    expect(result.ok && result.groups).toEqual(groups)
    if (!result.ok) return
    expect(result.areas.map((area) => [area.group, area.bounds])).toEqual([
      [1, { topRow: 0, leftCol: 0, width: 2, height: 3 }],
      [2, { topRow: 0, leftCol: 3, width: 2, height: 3 }],
      [3, { topRow: 0, leftCol: 6, width: 2, height: 3 }],
    ])
    // The smaller third group ends in empty seats; rows run top to bottom, left to right.
    expect(result.areas[2].seats).toEqual([
      { row: 0, col: 6, studentId: groups[2][0] },
      { row: 0, col: 7, studentId: groups[2][1] },
      { row: 1, col: 6, studentId: groups[2][2] },
      { row: 1, col: 7, studentId: groups[2][3] },
      { row: 2, col: 6, studentId: null },
      { row: 2, col: 7, studentId: null },
    ])
    expect(Object.keys(result.areas[0])).toEqual(['group', 'bounds', 'seats'])
    expect(Object.keys(result.areas[0].bounds)).toEqual(['topRow', 'leftCol', 'width', 'height'])
    expect(Object.keys(result.areas[0].seats[0])).toEqual(['row', 'col', 'studentId'])
  })

  it('starts the next area row right below the previous one', () => {
    const result = layoutGroupAreas(makeRoster(20), layout({ rows: 6, cols: 7, groupSize: 5, layoutCols: 2 }))
    expect(result.ok && result.areas.map((area) => area.bounds)).toEqual([
      { topRow: 0, leftCol: 0, width: 3, height: 2 },
      { topRow: 0, leftCol: 4, width: 3, height: 2 },
      { topRow: 2, leftCol: 0, width: 3, height: 2 },
      { topRow: 2, leftCol: 4, width: 3, height: 2 },
    ])
  })

  it.each([
    { name: '40 students on 7 rows', fields: { rows: 7, cols: 8 }, lacking: 'rows', needed: 9, available: 7 },
    { name: '4 columns for 3 areas', fields: { cols: 4 }, lacking: 'cols', needed: 5, available: 4 },
    { name: '40 students on 8 rows of 7 columns', fields: { rows: 8, cols: 7 }, lacking: 'rows', needed: 18, available: 8 },
  ])('fails for lack of space: $name', ({ fields, lacking, needed, available }) => {
    expect(layoutGroupAreas(makeRoster(40), layout(fields))).toEqual({ ok: false, reason: 'capacity', lacking, needed, available })
  })

  it.each([
    { fields: { groupSize: 0 }, option: 'groupSize' },
    { fields: { groupSize: -2 }, option: 'groupSize' },
    { fields: { groupSize: 1.5 }, option: 'groupSize' },
    { fields: { groupSize: Number.NaN, layoutCols: 0 }, option: 'groupSize' },
    { fields: { groupSize: undefined }, option: 'groupSize' },
    { fields: { layoutCols: 0 }, option: 'layoutCols' },
    { fields: { layoutCols: -1 }, option: 'layoutCols' },
    { fields: { layoutCols: 2.5 }, option: 'layoutCols' },
    { fields: { layoutCols: Number.NaN } as Partial<GroupLayoutOptions>, option: 'layoutCols' },
  ])('refuses $option in $fields', ({ fields, option }) => {
    const result = layoutGroupAreas(makeRoster(12), layout(fields as Partial<GroupLayoutOptions>))
    expect(result).toEqual({ ok: false, reason: 'invalid_option', option })
  })

  it('fails instead of answering areas when the grid size is not a number', () => {
    expect(layoutGroupAreas(makeRoster(12), layout({ cols: Number.NaN })).ok).toBe(false)
    expect(layoutGroupAreas(makeRoster(12), layout({ rows: Number.NaN })).ok).toBe(false)
  })
})
