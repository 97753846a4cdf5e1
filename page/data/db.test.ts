import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installRecordingTransport, type Answer } from '../platform/testing/recordingTransport'

// Each test starts with a fresh module, so no handle is kept from an earlier one.
async function freshData(answer: Answer) {
  vi.resetModules()
  const bridge = installRecordingTransport(answer)
  const db = await import('./db')
  return { bridge, db }
}

const hostAnswers: Answer = ({ command, payload }) => {
  if (command === 'plugin:sql|load') return (payload as { db: string }).db
  if (command === 'plugin:sql|execute') return [0, 0]
  if (command === 'plugin:sql|select') return []
  return true
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  vi.restoreAllMocks()
  globalThis.__QUILLANE_IPC__ = undefined
})

describe('the database handle', () => {
  it('loads once, turns foreign keys on, and loads again only after closeDb', async () => {
    const { bridge, db } = await freshData(hostAnswers)
    await db.closeDb()
    expect(bridge.calls).toHaveLength(0)

    const [a, b] = await Promise.all([db.getDb(), db.getDb()])
    expect(a).toBe(b)
    await db.getDb()
    expect(bridge.calls.map((call) => [call.command, call.payload])).toEqual([
      ['plugin:sql|load', { db: 'sqlite:seating.db' }],
      ['plugin:sql|execute', { db: 'sqlite:seating.db', query: 'PRAGMA foreign_keys = ON', values: [] }],
    ])

    await db.closeDb()
    await db.reopenDb()
    expect(bridge.commands().slice(2)).toEqual(['plugin:sql|close', 'plugin:sql|load', 'plugin:sql|execute'])
    expect(bridge.calls[2].payload).toEqual({})
  })

  it('keeps no handle after a failed load, logs it, and tries again next time', async () => {
    let loads = 0
    const { bridge, db } = await freshData((call) => {
      if (call.command === 'plugin:sql|load' && ++loads === 1) throw 'invalid connection url: seating.db'
      return hostAnswers(call)
    })
    await expect(db.getDb()).rejects.toBe('invalid connection url: seating.db')
    expect(console.error).toHaveBeenCalledWith(expect.stringMatching(/\[error\] 数据库连接失败$/), {
      error: 'invalid connection url: seating.db',
    })
    await expect(db.getDb()).resolves.toBeDefined()
    expect(bridge.commands()).toEqual(['plugin:sql|load', 'plugin:sql|load', 'plugin:sql|execute'])
  })

  it('swallows a failed close, forgets the handle, and rejects a failed reopen', async () => {
    let failLoad = false
    const { db } = await freshData((call) => {
      if (call.command === 'plugin:sql|close') throw 'database sqlite:seating.db not loaded'
      if (call.command === 'plugin:sql|load' && failLoad) throw 'disk I/O error'
      return hostAnswers(call)
    })
    await db.getDb()
    await expect(db.closeDb()).resolves.toBeUndefined()
    expect(db.currentDbHandle()).toBeUndefined()
    failLoad = true
    await expect(db.reopenDb()).rejects.toBe('disk I/O error')
    expect(console.error).toHaveBeenCalledWith(expect.stringMatching(/重新打开数据库失败$/), { error: 'disk I/O error' })
  })

  it('holds statements back while the file is copied, and waits for running ones first', async () => {
    let releaseSelect!: () => void
    const { bridge, db } = await freshData((call) => {
      if (call.command === 'plugin:sql|select') return new Promise((resolve) => (releaseSelect = () => resolve([])))
      return hostAnswers(call)
    })
    await db.getDb()
    const events: string[] = []
    const running = db.withDatabase(async (handle) => {
      await handle.select('SELECT 1')
      events.push('running operation ended')
    })
    await vi.waitFor(() => expect(bridge.commands()).toContain('plugin:sql|select'))
    const copy = db.exclusiveFileWork(async () => {
      events.push('copy started')
      await new Promise((resolve) => setTimeout(resolve, 5))
      events.push('copy ended')
    })
    const later = db.withDatabase(async () => {
      events.push('later operation ran')
    })
    await new Promise((resolve) => setTimeout(resolve, 5))
    expect(events).toEqual([])
    releaseSelect()
    await Promise.all([running, copy, later])
    expect(events).toEqual(['running operation ended', 'copy started', 'copy ended', 'later operation ran'])
  })
})

describe('a transaction on the shared connection', () => {
  it('holds the other operations\' statements back until it has ended, and runs one transaction at a time', async () => {
    let releaseInsert!: () => void
    const { bridge, db } = await freshData((call) => {
      const query = (call.payload as { query?: string }).query
      if (query === 'INSERT 1') return new Promise((resolve) => (releaseInsert = () => resolve([1, 1])))
      return hostAnswers(call)
    })
    const { inTransaction } = await import('./transaction')
    const rollback = { log: '回滚失败' }
    const first = db.withDatabase((handle) =>
      inTransaction(handle, async () => {
        await handle.execute('INSERT 1')
        await handle.execute('INSERT 2')
      }, rollback),
    )
    await vi.waitFor(() => expect(releaseInsert).toBeDefined())
    const other = db.withDatabase((handle) => handle.select('SELECT other'))
    const second = db.withDatabase((handle) => inTransaction(handle, () => handle.execute('INSERT 3'), rollback))
    await new Promise((resolve) => setTimeout(resolve, 5))
    releaseInsert()
    await Promise.all([first, other, second])
    const queries = bridge.calls.map((call) => (call.payload as { query?: string }).query).filter((query) => query && !query.startsWith('PRAGMA'))
    expect(queries.slice(0, 4)).toEqual(['BEGIN', 'INSERT 1', 'INSERT 2', 'COMMIT'])
    expect(queries.slice(4).sort()).toEqual(['BEGIN', 'COMMIT', 'INSERT 3', 'SELECT other'].sort())
    expect(queries.slice(4).filter((query) => query !== 'SELECT other')).toEqual(['BEGIN', 'INSERT 3', 'COMMIT'])
  })
})

describe('the repository guard', () => {
  it('answers a failure or a row of the wrong shape with the fixed text and one log line', async () => {
    let rows: unknown = []
    const { bridge } = await freshData((call) => {
      if (call.command === 'plugin:sql|select') {
        if (rows === 'fail') throw 'error returned from database: (code: 1) no such table: classes'
        return rows
      }
      return hostAnswers(call)
    })
    const { getClass } = await import('./classRepository')
    const good = {
      id: 3,
      name: '三年二班',
      row_count: 6,
      col_count: 8,
      layout_mode: 'grid',
      podium_side: 'top',
      created_at: '2024-05-01T02:05:09.123Z',
      updated_at: '2024-05-01T02:05:09.123Z',
    }

    rows = [good]
    await expect(getClass(3)).resolves.toEqual({
      ok: true,
      value: expect.objectContaining({ id: 3, rowCount: 6, colCount: 8, createdAt: good.created_at }),
    })
    rows = []
    await expect(getClass(3)).resolves.toEqual({ ok: false, error: { kind: 'not_found', message: '班级不存在' } })
    expect(console.error).not.toHaveBeenCalled()

    for (const bad of ['fail', [{ ...good, row_count: null }], [{ ...good, name: 7 }], { rows: [good] }]) {
      rows = bad
      await expect(getClass(3)).resolves.toEqual({ ok: false, error: { kind: 'db', message: '查询班级失败' } })
    }
    expect(console.error).toHaveBeenCalledTimes(4)
    expect(console.error).toHaveBeenNthCalledWith(1, expect.stringMatching(/\[error\] 查询班级失败$/), {
      error: 'error returned from database: (code: 1) no such table: classes',
      id: 3,
    })
    expect(bridge.commands().filter((command) => command === 'plugin:sql|load')).toHaveLength(1)
  })

  it('answers an insert whose read-back finds no row with the operation\'s own text, unlogged', async () => {
    await freshData(hostAnswers)
    const { createClass } = await import('./classRepository')
    const { createStudent } = await import('./studentRepository')
    const { createExclusion } = await import('./exclusionRepository')
    const { createRecord } = await import('./recordRepository')
    const answers = await Promise.all([
      createClass({ name: '一班', rowCount: 6, colCount: 8, layoutMode: 'grid' }),
      createStudent(1, { studentNo: '01', name: '李雷', gender: 'male' }),
      createExclusion(1, 2, 3),
      createRecord(1, { name: '期中', rulesSnapshot: '{}', seats: '[]' }),
    ])
    expect(answers.map((answer) => !answer.ok && answer.error)).toEqual([
      { kind: 'db', message: '创建班级后读取失败' },
      { kind: 'db', message: '创建学生后读取失败' },
      { kind: 'db', message: '创建打散规则后读取失败' },
      { kind: 'db', message: '保存排座记录后读取失败' },
    ])
    expect(console.error).not.toHaveBeenCalled()
  })

  it('recognises a duplicate by its words, as a text or as an error message', async () => {
    const { isDuplicate } = await import('./repository')
    const text = 'error returned from database: (code: 2067) UNIQUE constraint failed: students.class_id, students.student_no'
    expect(isDuplicate(text)).toBe(true)
    expect(isDuplicate(new Error(text))).toBe(true)
    expect(isDuplicate('error returned from database: (code: 787) FOREIGN KEY constraint failed')).toBe(false)
    expect(isDuplicate({ message: text })).toBe(false)
  })
})
