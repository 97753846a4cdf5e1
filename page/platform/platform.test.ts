import { afterEach, describe, expect, it, vi } from 'vitest'
import { DatabaseHandle } from './database'
import { BaseDirectory, readFile, writeFile } from './fs'
import { invokeHost } from './invoke'
import { openWithDefaultApp } from './opener'
import { installRecordingTransport } from './testing/recordingTransport'

afterEach(() => {
  globalThis.__QUILLANE_IPC__ = undefined
  vi.useRealTimers()
})

describe('invokeHost', () => {
  it('queues calls until the bridge appears and sends them in order', async () => {
    vi.useFakeTimers()
    const first = invokeHost('plugin:sql|load', { db: 'sqlite:seating.db' })
    const second = invokeHost('plugin:sql|select', { db: 'sqlite:seating.db', query: 'SELECT 1', values: [] })
    await vi.advanceTimersByTimeAsync(120)
    const bridge = installRecordingTransport(({ command }) => command)
    const third = invokeHost('plugin:sql|close')
    await vi.advanceTimersByTimeAsync(50)
    await expect(Promise.all([first, second, third])).resolves.toEqual([
      'plugin:sql|load',
      'plugin:sql|select',
      'plugin:sql|close',
    ])
    expect(bridge.commands()).toEqual(['plugin:sql|load', 'plugin:sql|select', 'plugin:sql|close'])
    expect(bridge.calls[2].payload).toEqual({})
  })

  it('rejects with a plain text, also when the transport throws an error object', async () => {
    globalThis.__QUILLANE_IPC__ = {
      invoke: async (command) => {
        if (command === 'text') throw 'Command text not allowed by ACL'
        throw new TypeError('Failed to fetch')
      },
    }
    await expect(invokeHost('text')).rejects.toBe('Command text not allowed by ACL')
    await expect(invokeHost('broken')).rejects.toBe('Failed to fetch')
  })
})

describe('DatabaseHandle', () => {
  it('loads, executes, selects and closes through the SQL commands', async () => {
    const bridge = installRecordingTransport(({ command, payload }) => {
      if (command === 'plugin:sql|load') return (payload as { db: string }).db
      if (command === 'plugin:sql|execute') return [1, 42]
      if (command === 'plugin:sql|select') return [{ cnt: 3 }]
      return true
    })
    const db = await DatabaseHandle.load('sqlite:seating.db')
    expect(db.path).toBe('sqlite:seating.db')
    await expect(db.execute('DELETE FROM classes WHERE id = $1', [5])).resolves.toEqual({
      lastInsertId: 42,
      rowsAffected: 1,
    })
    await expect(db.select('SELECT COUNT(*) AS cnt FROM students')).resolves.toEqual([{ cnt: 3 }])
    await db.close()
    await db.close('sqlite:/tmp/b.db?mode=ro')
    expect(bridge.calls.map(({ command, payload }) => [command, payload])).toEqual([
      ['plugin:sql|load', { db: 'sqlite:seating.db' }],
      ['plugin:sql|execute', { db: 'sqlite:seating.db', query: 'DELETE FROM classes WHERE id = $1', values: [5] }],
      ['plugin:sql|select', { db: 'sqlite:seating.db', query: 'SELECT COUNT(*) AS cnt FROM students', values: [] }],
      ['plugin:sql|close', {}],
      ['plugin:sql|close', { db: 'sqlite:/tmp/b.db?mode=ro' }],
    ])
  })

  it('refuses an answer that is not the shape of the command', async () => {
    installRecordingTransport(({ command }) => (command === 'plugin:sql|load' ? 'sqlite:seating.db' : { rows: [] }))
    const db = await DatabaseHandle.load('sqlite:seating.db')
    await expect(db.execute('DELETE FROM classes')).rejects.toMatch(/unexpected answer/)
    await expect(db.select('SELECT 1')).rejects.toMatch(/unexpected answer/)
  })
})

describe('file and opener wrappers', () => {
  it('writes raw bytes with the path and options as headers', async () => {
    const bridge = installRecordingTransport()
    const bytes = new Uint8Array([1, 2, 3])
    await writeFile('C:\\备份\\a b.db', bytes)
    await writeFile('seating.db', bytes, { baseDir: BaseDirectory.AppData })
    expect(bridge.calls[0]).toEqual({
      command: 'plugin:fs|write_file',
      payload: bytes,
      headers: { path: encodeURIComponent('C:\\备份\\a b.db'), options: 'undefined' },
    })
    expect(bridge.calls[1].headers).toEqual({ path: 'seating.db', options: '{"baseDir":14}' })
  })

  it('reads bytes as a byte array and accepts only file URLs', async () => {
    const bridge = installRecordingTransport(() => new Uint8Array([7, 8]).buffer)
    await expect(readFile('seating.db', { baseDir: BaseDirectory.AppData })).resolves.toEqual(new Uint8Array([7, 8]))
    await expect(readFile(new URL('file:///tmp/a.db'))).resolves.toEqual(new Uint8Array([7, 8]))
    await expect(readFile(new URL('https://example.test/a.db'))).rejects.toBe('Must be a file URL.')
    await expect(writeFile(new URL('https://example.test/a.db'), new Uint8Array())).rejects.toBe('Must be a file URL.')
    expect(bridge.calls.map((call) => call.payload)).toEqual([
      { path: 'seating.db', options: { baseDir: 14 } },
      { path: 'file:///tmp/a.db', options: undefined },
    ])
  })

  it('opens a path with the default application', async () => {
    const bridge = installRecordingTransport()
    await openWithDefaultApp('/tmp/班级-座位表.xlsx')
    expect(bridge.calls[0].command).toBe('plugin:opener|open_path')
    expect(JSON.parse(JSON.stringify(bridge.calls[0].payload))).toEqual({ path: '/tmp/班级-座位表.xlsx' })
  })
})
