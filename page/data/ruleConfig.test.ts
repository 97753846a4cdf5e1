import { describe, expect, it } from 'vitest'
import { parseIsolatedIds } from './ruleConfigRepository'
import { sortRuleLabels, sortRuleOrder } from './sortRules'

describe('parseIsolatedIds', () => {
  it.each<[string | null | undefined, number[]]>([
    [undefined, []],
    [null, []],
    ['', []],
    ['[]', []],
    ['[12,5]', [12, 5]],
    ['[3,"x",7]', [3, 7]],
    ['[3,null,true,[4],7.5]', [3, 7.5]],
    ['not json', []],
    ['{"ids":[1]}', []],
    ['42', []],
  ])('%j gives %j', (text, ids) => {
    expect(parseIsolatedIds(text)).toEqual(ids)
  })
})

describe('sort rules', () => {
  it('label every rule once, in display order', () => {
    expect(sortRuleOrder.map((rule) => sortRuleLabels[rule])).toEqual([
      '身高从低到高',
      '身高从高到低',
      '成绩从低到高',
      '成绩从高到低',
      '随机',
      '性别均衡',
      '成绩均衡',
    ])
    expect(Object.keys(sortRuleLabels).sort()).toEqual([...sortRuleOrder].sort())
  })
})
