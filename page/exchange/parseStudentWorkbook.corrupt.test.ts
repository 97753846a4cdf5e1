// Damaged copies of real workbooks: every answer must be a Result, never a throw.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest'
import { parseStudentWorkbook } from './parseStudentWorkbook'
import { fixture } from './testing/fixtures'

const wholeFileFaults = new Set([
  '无法解析该文件，请确认为有效的 Excel 文件',
  'Excel 文件为空：未找到工作表',
  'Excel 文件为空：表头下没有数据行',
  'Excel 缺少必需列「学号」',
  'Excel 缺少必需列「姓名」',
  'Excel 缺少必需列「性别」',
])

// Fixed seed, so a failing copy can be made again.
function generator(seed: number) {
  let state = seed >>> 0
  return (limit: number) => {
    state = (state * 1664525 + 1013904223) >>> 0
    return state % limit
  }
}

function damagedCopies(original: Uint8Array, seed: number): Array<[string, Uint8Array]> {
  const next = generator(seed)
  const copies: Array<[string, Uint8Array]> = []
  for (let i = 1; i <= 60; i++) {
    const length = Math.floor((original.length * i) / 61)
    copies.push([`cut to ${length} bytes`, original.slice(0, length)])
  }
  for (let i = 0; i < 120; i++) {
    const copy = original.slice()
    const flips = 1 + next(8)
    const at: number[] = []
    for (let f = 0; f < flips; f++) {
      const offset = next(copy.length)
      copy[offset] ^= 1 << next(8)
      at.push(offset)
    }
    copies.push([`bits flipped at ${at.join(',')}`, copy])
  }
  return copies
}

describe('damaged workbooks', () => {
  beforeAll(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
  })
  afterAll(() => vi.restoreAllMocks())

  it.each([
    ['roster-mixed.xlsx', 7],
    ['roster-mixed.xls', 11],
  ])('%s: 180 damaged copies each answer a Result', (name, seed) => {
    const unexpected: string[] = []
    for (const [damage, bytes] of damagedCopies(fixture(name), seed)) {
      let answer: ReturnType<typeof parseStudentWorkbook>
      try {
        answer = parseStudentWorkbook(bytes)
      } catch (thrown) {
        unexpected.push(`${damage}: threw ${String(thrown)}`)
        continue
      }
      if (answer.ok) {
        if (!Array.isArray(answer.value.rows) || !Array.isArray(answer.value.errors)) {
          unexpected.push(`${damage}: malformed value`)
        }
      } else if (answer.error.kind !== 'validation' || !wholeFileFaults.has(answer.error.message)) {
        unexpected.push(`${damage}: ${JSON.stringify(answer.error)}`)
      }
    }
    expect(unexpected).toEqual([])
  }, 60_000)
})
