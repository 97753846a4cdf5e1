import { beforeEach, describe, expect, it, vi } from 'vitest'
import { showSaveDialog } from '../platform/dialog'
import { exportWorkbook } from './exportWorkbook'

vi.mock('../platform/dialog', () => ({ showSaveDialog: vi.fn() }))
vi.mock('../platform/fs', () => ({ writeFile: vi.fn() }))

beforeEach(() => vi.mocked(showSaveDialog).mockReset().mockResolvedValue(null))

async function proposedFor(className: string): Promise<unknown> {
  await exportWorkbook({ defaultPath: `${className}-座位表.xlsx`, build: () => new Uint8Array(), done: '', log: '', context: {} })
  return vi.mocked(showSaveDialog).mock.calls[0][0]?.defaultPath
}

describe('the proposed file name', () => {
  it.each([
    ['初二/3班', '初二_3班-座位表.xlsx'],
    ['初二\\3班', '初二_3班-座位表.xlsx'],
    ['3:1班', '3_1班-座位表.xlsx'],
    ['*星*班', '_星_班-座位表.xlsx'],
    ['哪班?', '哪班_-座位表.xlsx'],
    ['"实验"班', '_实验_班-座位表.xlsx'],
    ['<一>班', '_一_班-座位表.xlsx'],
    ['一|二', '一_二-座位表.xlsx'],
    ['三\t班\n', '三_班_-座位表.xlsx'],
    ['\u0000\u001f\u007f', '___-座位表.xlsx'],
    ['三年级1班 (A).', '三年级1班 (A).-座位表.xlsx'],
  ])('a class named %j proposes %j in the usual folder', async (className, proposed) => {
    expect(await proposedFor(className)).toBe(proposed)
  })
})
