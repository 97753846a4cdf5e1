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
