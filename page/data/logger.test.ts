import { afterEach, describe, expect, it, vi } from 'vitest'
import { logger } from './logger'

afterEach(() => vi.restoreAllMocks())

const linePattern = /^\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z\] \[(debug|info|warn|error)\] /

describe('logger', () => {
  it.each(['debug', 'info', 'warn'] as const)('%s writes one line to its own console method', (level) => {
    const sink = vi.spyOn(console, level).mockImplementation(() => {})
    logger[level]('加载中')
    logger[level]('加载中', { classId: 4 })
    expect(sink.mock.calls[0]).toHaveLength(1)
    expect(sink.mock.calls[0][0]).toMatch(linePattern)
    expect(sink.mock.calls[0][0]).toMatch(new RegExp(`\\[${level}\\] 加载中$`))
    expect(sink.mock.calls[1]).toEqual([expect.stringMatching(linePattern), { classId: 4 }])
  })

  it('puts a text failure, or an error object message and stack, before the context', () => {
    const sink = vi.spyOn(console, 'error').mockImplementation(() => {})
    logger.error('查询班级失败', 'error returned from database: (code: 1) no such table', { id: 3 })
    const thrown = new Error('boom')
    logger.error('查询班级失败', thrown, { id: 3 })
    logger.error('加载班级列表失败', { kind: 'db', message: '查询班级列表失败' })

    expect(sink.mock.calls[0][0]).toMatch(/\] \[error\] 查询班级失败$/)
    expect(sink.mock.calls[0][1]).toEqual({ error: 'error returned from database: (code: 1) no such table', id: 3 })
    expect(Object.keys(sink.mock.calls[1][1])).toEqual(['errorMessage', 'stack', 'id'])
    expect(sink.mock.calls[1][1]).toEqual({ errorMessage: 'boom', stack: thrown.stack, id: 3 })
    expect(sink.mock.calls[2][1]).toEqual({ error: { kind: 'db', message: '查询班级列表失败' } })
  })
})
