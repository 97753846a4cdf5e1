import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { ImportResult } from '../../data/types'
import { workbookOf } from '../../exchange/testing/fixtures'
import { createImportFlow, fileNameOf, importOpenOptions, maxImportFileBytes } from './importFlow'

const host = vi.hoisted(() => ({ showOpenDialog: vi.fn(), readFile: vi.fn() }))
vi.mock('../../platform/dialog', () => ({ showOpenDialog: host.showOpenDialog }))
vi.mock('../../platform/fs', () => ({ readFile: host.readFile }))
const log = vi.hoisted(() => ({ error: vi.fn() }))
vi.mock('../../data/logger', () => ({ logger: log }))
const parse = vi.hoisted(() => ({ calls: 0 }))
vi.mock('../../exchange', async (importOriginal) => {
  const original = await importOriginal<typeof import('../../exchange')>()
  return {
    ...original,
    parseStudentWorkbook: (bytes: Uint8Array) => {
      parse.calls += 1
      return original.parseStudentWorkbook(bytes)
    },
  }
})

// The workbook code loads on first use; a test may have that load fail once.
const workbookCode = vi.hoisted(() => ({ failNext: false }))
vi.mock('../workbooks', async (importOriginal) => {
  const original = await importOriginal<typeof import('../workbooks')>()
  return {
    loadWorkbooks: () => {
      if (!workbookCode.failNext) return original.loadWorkbooks()
      workbookCode.failNext = false
      return Promise.reject(new Error('chunk not served'))
    },
  }
})

const goodBook = workbookOf([
  ['学号', '姓名', '性别', '身高'],
  ['1', '沈一', '女', 160],
  ['2', '韩二', '男', 170],
])
const badBook = workbookOf([
  ['学号', '姓名', '性别'],
  ['1', '沈一', 'M'],
  ['2', '韩二', '男'],
])

function pickAnswers(...answers: (string | null)[]) {
  for (const answer of answers) host.showOpenDialog.mockResolvedValueOnce(answer)
}

beforeEach(() => {
  vi.resetAllMocks()
  parse.calls = 0
})

describe('fileNameOf', () => {
  it.each([
    ['/home/teacher/名单.xlsx', '名单.xlsx'],
    ['C:\\Users\\老师\\三班.xls', '三班.xls'],
    ['D:\\混合/目录\\名单.xlsx', '名单.xlsx'],
    ['名单.xlsx', '名单.xlsx'],
  ])('%s → %s', (path, name) => {
    expect(fileNameOf(path)).toBe(name)
  })
})

describe('pickFile', () => {
  it('asks for one Excel workbook, reads the chosen file and shows what it holds', async () => {
    const flow = createImportFlow(vi.fn())
    pickAnswers('C:\\名单\\三班.xlsx')
    host.readFile.mockResolvedValue(goodBook)
    await flow.pickFile()
    expect(host.showOpenDialog).toHaveBeenCalledWith(importOpenOptions)
    expect(importOpenOptions).toEqual({ filters: [{ name: 'Excel', extensions: ['xlsx', 'xls'] }], multiple: false })
    expect(host.readFile).toHaveBeenCalledWith('C:\\名单\\三班.xlsx')
    expect(flow.fileName.value).toBe('三班.xlsx')
    expect(flow.parsed.value?.rows.map((row) => row.name)).toEqual(['沈一', '韩二'])
  })

  it('changes nothing when the teacher cancels', async () => {
    const flow = createImportFlow(vi.fn())
    pickAnswers('/a/名单.xlsx', null)
    host.readFile.mockResolvedValue(badBook)
    await flow.pickFile()
    const before = flow.parsed.value
    await flow.pickFile()
    expect(host.readFile).toHaveBeenCalledTimes(1)
    expect(flow.parsed.value).toBe(before)
    expect(flow.fileName.value).toBe('名单.xlsx')
  })

  it('shows a workbook fault in the red box, and clears it when the next file reads', async () => {
    const flow = createImportFlow(vi.fn())
    pickAnswers('/a/坏.xlsx', '/a/好.xlsx')
    host.readFile.mockResolvedValueOnce(new Uint8Array([1, 2, 3])).mockResolvedValueOnce(goodBook)
    await flow.pickFile()
    expect(flow.errorText.value).toBe('无法解析该文件，请确认为有效的 Excel 文件')
    expect(flow.parsed.value).toBeNull()
    await flow.pickFile()
    expect(flow.errorText.value).toBe('')
    expect(flow.parsed.value?.rows).toHaveLength(2)
  })

  it('refuses a file too large to read without stalling the page, as one the reader cannot take', async () => {
    const flow = createImportFlow(vi.fn())
    pickAnswers('/a/巨大.xlsx')
    host.readFile.mockResolvedValue(new Uint8Array(maxImportFileBytes + 1))
    await flow.pickFile()
    expect(parse.calls).toBe(0)
    expect(flow.errorText.value).toBe('无法解析该文件，请确认为有效的 Excel 文件')
    expect(flow.parsed.value).toBeNull()
    expect(flow.fileName.value).toBe('巨大.xlsx')
  })

  it.each([
    { failing: 'the dialog', arrange: () => host.showOpenDialog.mockRejectedValueOnce('dialog unavailable') },
    {
      failing: 'the read',
      arrange: () => {
        pickAnswers('/b/新.xlsx')
        host.readFile.mockRejectedValueOnce('path not allowed')
      },
    },
    {
      failing: 'loading the workbook code',
      arrange: () => {
        pickAnswers('/b/新.xlsx')
        host.readFile.mockResolvedValueOnce(goodBook)
        workbookCode.failNext = true
      },
    },
  ])('keeps the earlier pick and asks to try again when $failing fails', async ({ failing, arrange }) => {
    const flow = createImportFlow(vi.fn())
    pickAnswers('/a/旧.xlsx')
    host.readFile.mockResolvedValueOnce(goodBook)
    await flow.pickFile()
    const earlier = flow.parsed.value
    arrange()
    await flow.pickFile()
    expect(flow.errorText.value).toBe('读取文件失败，请重试')
    expect(flow.fileName.value).toBe('旧.xlsx')
    expect(flow.parsed.value).toBe(earlier)
    expect(log.error).toHaveBeenCalledWith('读取导入文件失败', ...[expect.anything(), ...(failing === 'the read' ? [{ path: '/b/新.xlsx' }] : [])])
  })
})

describe('confirmImport', () => {
  async function flowWith(answer: ImportResult | null) {
    const importBatch = vi.fn(async (_rows: unknown[]) => answer)
    const flow = createImportFlow(importBatch)
    pickAnswers('/a/名单.xlsx')
    host.readFile.mockResolvedValue(goodBook)
    await flow.pickFile()
    return { flow, importBatch }
  }

  it('imports the valid rows and forgets the file', async () => {
    const { flow, importBatch } = await flowWith({ imported: 2, errors: [] })
    expect(await flow.confirmImport()).toBe(2)
    expect(importBatch.mock.calls[0][0]).toHaveLength(2)
    expect(flow.parsed.value).toBeNull()
    expect(flow.fileName.value).toBe('')
    expect(flow.importing.value).toBe(false)
  })

  it('adds the refusals of the batch to the list and keeps the valid-row count', async () => {
    const refusals = [{ row: 0, reason: '存在与班级现有学生重复的学号' }]
    const { flow } = await flowWith({ imported: 0, errors: refusals })
    expect(await flow.confirmImport()).toBeNull()
    expect(flow.parsed.value?.errors).toEqual(refusals)
    expect(flow.parsed.value?.rows).toHaveLength(2)
    expect(flow.fileName.value).toBe('名单.xlsx')
  })

  it('changes nothing when the store fails', async () => {
    const { flow } = await flowWith(null)
    const before = flow.parsed.value
    expect(await flow.confirmImport()).toBeNull()
    expect(flow.parsed.value).toBe(before)
  })

  it('does not bring back a file forgotten while the import ran', async () => {
    let answer!: (result: ImportResult) => void
    const flow = createImportFlow(() => new Promise((resolve) => (answer = resolve)))
    pickAnswers('/a/名单.xlsx')
    host.readFile.mockResolvedValue(goodBook)
    await flow.pickFile()
    const running = flow.confirmImport()
    expect(flow.importing.value).toBe(true)
    flow.forget()
    answer({ imported: 0, errors: [{ row: 0, reason: '导入后总数 72 超过单班上限 70 人' }] })
    await running
    expect(flow.parsed.value).toBeNull()
  })

  it('sends nothing without rows', async () => {
    const importBatch = vi.fn(async () => null)
    const flow = createImportFlow(importBatch)
    expect(await flow.confirmImport()).toBeNull()
    expect(importBatch).not.toHaveBeenCalled()
  })
})
