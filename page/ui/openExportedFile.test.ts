import { afterEach, describe, expect, it, vi } from 'vitest'

vi.mock('../platform/opener', () => ({ openWithDefaultApp: vi.fn() }))
vi.mock('./notice', () => ({ toastInfo: vi.fn() }))

const { openWithDefaultApp } = await import('../platform/opener')
const { toastInfo } = await import('./notice')
const { openExportedFile } = await import('./openExportedFile')

afterEach(() => vi.clearAllMocks())

describe('openExportedFile', () => {
  it('asks the host to open the path with no program named', async () => {
    vi.mocked(openWithDefaultApp).mockResolvedValue()
    await openExportedFile('/home/t/三班-座位表.xlsx')
    expect(openWithDefaultApp).toHaveBeenCalledWith('/home/t/三班-座位表.xlsx')
    expect(toastInfo).not.toHaveBeenCalled()
  })

  it.each([
    ['a failure text', 'No such file or directory (os error 2)'],
    ['an error object', new Error('boom')],
  ])('turns %s into the log line and the notice, and resolves', async (_, failure) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    vi.mocked(openWithDefaultApp).mockRejectedValue(failure)
    await expect(openExportedFile('/gone.xlsx')).resolves.toBeUndefined()
    expect(log).toHaveBeenCalledTimes(1)
    expect(log.mock.calls[0][0]).toMatch(/\[error\] 打开导出文件失败$/)
    expect(log.mock.calls[0][1]).toMatchObject({ path: '/gone.xlsx' })
    expect(toastInfo).toHaveBeenCalledWith('无法打开文件：可能已被移动或删除')
    log.mockRestore()
  })
})
