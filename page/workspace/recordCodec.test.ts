import { describe, expect, it } from 'vitest'
import { areaChartPayload, gridChartPayload, groupingPayload, readRecord } from './recordCodec'
import type { RuleConfig } from '../data/types'

const rules: RuleConfig = {
  classId: 3,
  sortRule: 'height_asc',
  focusFrontEnabled: true,
  genderAlternate: true,
  isolatedIds: [12],
}

describe('readRecord', () => {
  const shown = '{"showName":true}'
  const bounds = '{"topRow":0,"leftCol":0,"width":1,"height":1}'
  const areaSeat = '{"row":0,"col":0,"studentId":null}'
  it.each([
    ['a grouping record', '{"groups":[[4,9,2],[7,5]]}', { kind: 'grouping', groups: [[4, 9, 2], [7, 5]] }],
    ['groups before layout', '{"groups":[[1]],"layout":"group","areas":[]}', { kind: 'grouping', groups: [[1]] }],
    [
      'an area chart record',
      '{"layout":"group","areas":[{"group":1,"bounds":{"topRow":0,"leftCol":0,"width":1,"height":1},"seats":[{"row":0,"col":0,"studentId":null}]}]}',
      {
        kind: 'area',
        areas: [{ group: 1, bounds: { topRow: 0, leftCol: 0, width: 1, height: 1 }, seats: [{ row: 0, col: 0, studentId: null }] }],
      },
    ],
    [
      'a grid chart record, in stored order',
      '[{"row":2,"col":1,"student_id":7},{"row":1,"col":1,"student_id":12}]',
      {
        kind: 'grid',
        assignments: [
          { seat: { row: 2, col: 1 }, studentId: 7 },
          { seat: { row: 1, col: 1 }, studentId: 12 },
        ],
      },
    ],
    ['an empty grid chart', '[]', { kind: 'grid', assignments: [] }],
    // Off the grid, or naming a student removed since: drawn as far as the views can.
    [
      'grid seats off the grid',
      '[{"row":0,"col":-2,"student_id":7},{"row":40,"col":1,"student_id":99999}]',
      {
        kind: 'grid',
        assignments: [
          { seat: { row: 0, col: -2 }, studentId: 7 },
          { seat: { row: 40, col: 1 }, studentId: 99999 },
        ],
      },
    ],
    [
      'an area off the grid',
      '{"layout":"group","areas":[{"group":3,"bounds":{"topRow":-1,"leftCol":9,"width":1,"height":1},"seats":[{"row":-1,"col":9,"studentId":99999}]}]}',
      {
        kind: 'area',
        areas: [{ group: 3, bounds: { topRow: -1, leftCol: 9, width: 1, height: 1 }, seats: [{ row: -1, col: 9, studentId: 99999 }] }],
      },
    ],
    ['an empty group and a removed id', '{"groups":[[],[99999]]}', { kind: 'grouping', groups: [[], [99999]] }],
  ])('reads %s', (_, seats, chart) => {
    expect(readRecord(seats, shown)).toEqual({ ok: true, chart, showName: true })
  })

  it.each([
    ['not JSON', 'not json'],
    ['a grid layout that is no list', '{"layout":"grid"}'],
    ['a null seat', '[{"row":1,"col":1,"student_id":1},null]'],
    ['null', 'null'],
    ['a number', '5'],
    ['groups that are no list', '{"groups":3}'],
    ['areas that are no list', '{"layout":"group","areas":"x"}'],
    ['groups of bare numbers', '{"groups":[5]}'],
    ['a group that is an object', '{"groups":[{}]}'],
    ['a group with a text id', '{"groups":[[1,"2"]]}'],
    ['a group with a fractional id', '{"groups":[[1.5]]}'],
    ['areas of bare numbers', '{"layout":"group","areas":[5]}'],
    ['an area without bounds', `{"layout":"group","areas":[{"group":1,"seats":[${areaSeat}]}]}`],
    ['an area with a bound missing', `{"layout":"group","areas":[{"group":1,"bounds":{"topRow":0,"leftCol":0,"width":1},"seats":[]}]}`],
    ['an area with a fractional bound', `{"layout":"group","areas":[{"group":1,"bounds":${bounds.replace('"width":1', '"width":0.5')},"seats":[]}]}`],
    ['an area whose seats are a number', `{"layout":"group","areas":[{"group":1,"bounds":${bounds},"seats":7}]}`],
    ['an area of group 1.5', `{"layout":"group","areas":[{"group":1.5,"bounds":${bounds},"seats":[${areaSeat}]}]}`],
    ['an area of group 0', `{"layout":"group","areas":[{"group":0,"bounds":${bounds},"seats":[${areaSeat}]}]}`],
    ['an area without a group', `{"layout":"group","areas":[{"bounds":${bounds},"seats":[${areaSeat}]}]}`],
    ['an area seat whose row is text', `{"layout":"group","areas":[{"group":1,"bounds":${bounds},"seats":[{"row":"0","col":0,"studentId":null}]}]}`],
    ['an area seat with a text student', `{"layout":"group","areas":[{"group":1,"bounds":${bounds},"seats":[{"row":0,"col":0,"studentId":"4"}]}]}`],
    ['an area seat that is null', `{"layout":"group","areas":[{"group":1,"bounds":${bounds},"seats":[null]}]}`],
    ['a grid seat whose row is text', '[{"row":"1","col":1,"student_id":1}]'],
    ['a grid seat without a column', '[{"row":1,"student_id":1}]'],
    ['a grid seat without a student', '[{"row":1,"col":1}]'],
    ['a grid seat that is a number', '[3]'],
  ])('refuses seats that are %s', (_, seats) => {
    expect(readRecord(seats, shown)).toEqual({ ok: false, log: '解析历史排座记录失败' })
  })

  it.each([
    ['missing', '{}', true],
    ['true', '{"showName":true}', true],
    ['false', '{"showName":false}', false],
    ['another value', '{"showName":0}', true],
    ['a snapshot that is no object', '[false]', true],
  ])('shows names when "showName" is %s', (_, snapshot, showName) => {
    expect(readRecord('[]', snapshot)).toMatchObject({ ok: true, showName })
  })

  describe('the inputs an area chart was made with', () => {
    const areaSeats = `{"layout":"group","areas":[{"group":1,"bounds":${bounds},"seats":[${areaSeat}]}]}`
    const withGroup = (group: string) => `{"layout_mode":"group","group":${group},"showName":true}`

    it('are read from the snapshot when whole and known', () => {
      const stored = withGroup('{"groupSize":4,"layoutCols":2,"strategy":"score_balanced","remainder":"merge_front"}')
      expect(readRecord(areaSeats, stored)).toMatchObject({
        ok: true,
        madeWith: { groupSize: 4, layoutCols: 2, strategy: 'score_balanced', remainder: 'merge_front' },
      })
    })

    it.each([
      ['a cleared size', '{"groupSize":"","layoutCols":2,"strategy":"random","remainder":"new_group"}'],
      ['a fractional column count', '{"groupSize":4,"layoutCols":1.5,"strategy":"random","remainder":"new_group"}'],
      ['an unknown strategy', '{"groupSize":4,"layoutCols":2,"strategy":"alphabetical","remainder":"new_group"}'],
      ['no group at all', 'null'],
    ])('are not known from %s', (_, group) => {
      const reading = readRecord(areaSeats, withGroup(group))
      expect(reading.ok && reading.madeWith).toBeFalsy()
    })
  })

  it('keeps the chart and the name switch when the snapshot is not JSON', () => {
    expect(readRecord('[]', '{oops')).toEqual({
      ok: true,
      chart: { kind: 'grid', assignments: [] },
      showName: null,
      log: '解析记录规则快照失败',
    })
  })
})

describe('record payloads', () => {
  it('writes a grid chart compactly, keys in their order, and reads it back alike', () => {
    const assignments = [
      { seat: { row: 1, col: 1 }, studentId: 12 },
      { seat: { row: 1, col: 2 }, studentId: 7 },
    ]
    const payload = gridChartPayload(assignments, { ...rules, extra: 1 } as RuleConfig, true)
    expect(payload).toEqual({
      seats: '[{"row":1,"col":1,"student_id":12},{"row":1,"col":2,"student_id":7}]',
      rulesSnapshot:
        '{"classId":3,"sortRule":"height_asc","focusFrontEnabled":true,"genderAlternate":true,"isolatedIds":[12],"showName":true}',
    })
    expect(readRecord(payload.seats, payload.rulesSnapshot)).toEqual({
      ok: true,
      chart: { kind: 'grid', assignments },
      showName: true,
    })
  })

  it('writes an area chart with the group inputs and no class id', () => {
    const areas = [
      {
        seats: [
          { studentId: 4, col: 0, row: 0 },
          { studentId: null, col: 1, row: 0 },
        ],
        bounds: { height: 1, width: 2, leftCol: 0, topRow: 0 },
        group: 1,
      },
    ]
    const inputs = { remainder: 'merge_front', strategy: 'score_balanced', layoutCols: 3, groupSize: 2 } as const
    expect(areaChartPayload(areas, inputs, rules, false)).toEqual({
      seats:
        '{"layout":"group","areas":[{"group":1,"bounds":{"topRow":0,"leftCol":0,"width":2,"height":1},"seats":[{"row":0,"col":0,"studentId":4},{"row":0,"col":1,"studentId":null}]}]}',
      rulesSnapshot:
        '{"layout_mode":"group","group":{"groupSize":2,"layoutCols":3,"strategy":"score_balanced","remainder":"merge_front"},"sortRule":"height_asc","focusFrontEnabled":true,"genderAlternate":true,"isolatedIds":[12],"showName":false}',
    })
  })

  it('writes a grouping record', () => {
    const inputs = { remainder: 'new_group', strategy: 'random', groupSize: 3 } as const
    expect(groupingPayload([[4, 9, 2], [7, 5]], inputs, true)).toEqual({
      seats: '{"groups":[[4,9,2],[7,5]]}',
      rulesSnapshot: '{"layout_mode":"group","groupSize":3,"strategy":"random","remainder":"new_group","showName":true}',
    })
  })
})
