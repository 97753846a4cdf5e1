import { describe, expect, it } from 'vitest'
import { parseIsolatedIds } from './ruleConfigRepository'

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
