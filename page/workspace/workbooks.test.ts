import { expect, it, vi } from 'vitest'

it('loads the workbook code once, and afresh after a load that failed', async () => {
  const loads = vi.fn()
  let fails = true
  vi.doMock('../exchange', () => {
    loads()
    if (fails) throw new Error('chunk not served')
    return { parseStudentWorkbook: () => 'parsed' }
  })
  const { loadWorkbooks } = await import('./workbooks')

  await expect(loadWorkbooks()).rejects.toThrow()
  fails = false
  const first = loadWorkbooks()
  expect(loadWorkbooks()).toBe(first)
  expect((await first).parseStudentWorkbook(new Uint8Array())).toBe('parsed')
  expect(loads).toHaveBeenCalledTimes(2)
})
