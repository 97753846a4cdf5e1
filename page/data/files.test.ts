import { afterEach, describe, expect, it, vi } from 'vitest'

vi.mock('../platform/fs', () => ({ readFile: vi.fn(), writeFile: vi.fn() }))
vi.mock('../platform/opener', () => ({ openWithDefaultApp: vi.fn() }))
vi.mock('../platform/dialog', () => ({ showOpenDialog: vi.fn(), showSaveDialog: vi.fn() }))

const fs = await import('../platform/fs')
const opener = await import('../platform/opener')
const dialog = await import('../platform/dialog')
const { readChosenFile, writeChosenFile, openChosenFile } = await import('./files')
const { chooseOpenPath, chooseSavePath } = await import('./fileDialogs')

const failure = { log: '文件操作失败', message: '无法完成文件操作' }

afterEach(() => vi.clearAllMocks())

describe('the file wrappers screens use', () => {
  // A refused dialog or file is the file's failure, not the database's.
  it.each([
    { name: 'reading', refuse: () => vi.mocked(fs.readFile), run: () => readChosenFile('/a.xlsx', failure) },
    { name: 'writing', refuse: () => vi.mocked(fs.writeFile), run: () => writeChosenFile('/a.xlsx', new Uint8Array(), failure) },
    { name: 'opening', refuse: () => vi.mocked(opener.openWithDefaultApp), run: () => openChosenFile('/a.xlsx', failure) },
    { name: 'the save dialog', refuse: () => vi.mocked(dialog.showSaveDialog), run: () => chooseSavePath({}, failure) },
    { name: 'the open dialog', refuse: () => vi.mocked(dialog.showOpenDialog), run: () => chooseOpenPath({}, failure) },
  ])('answers a refused $name as a logged file failure', async ({ refuse, run }) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    refuse().mockRejectedValue('Permission denied (os error 13)')
    await expect(run()).resolves.toEqual({ ok: false, error: { kind: 'file', message: '无法完成文件操作' } })
    expect(log).toHaveBeenCalledTimes(1)
    expect(log.mock.calls[0][0]).toMatch(/文件操作失败$/)
    log.mockRestore()
  })
})
