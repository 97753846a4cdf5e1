import { afterEach, describe, expect, it, vi } from 'vitest'
import { createRecord, deleteRecord, getRecord, listRecords, updateRecord } from '../../data/recordRepository'
import { makeClass, sql, unwrap } from './testing/fixtures'
import { useTestHost } from './testing/testHostSession'

useTestHost()
afterEach(() => vi.useRealTimers())

describe('records', () => {
  it('lists one class newest first, or every class', async () => {
    await expect(listRecords()).resolves.toEqual({ ok: true, value: [] })
    const one = await makeClass()
    const two = await makeClass()
    const first = unwrap(await createRecord(one.id, { name: '第一次', rulesSnapshot: '{}', seats: '[]' }))
    const second = unwrap(await createRecord(one.id, { name: '第二次', rulesSnapshot: '{}', seats: '[]' }))
    const other = unwrap(await createRecord(two.id, { name: '别班', rulesSnapshot: '{}', seats: '[]' }))
    await sql('UPDATE seating_records SET created_at = $1 WHERE id = $2', ['2024-01-01T00:00:00.000Z', first.id])
    await sql('UPDATE seating_records SET created_at = $1 WHERE id = $2', ['2024-01-02T00:00:00.000Z', second.id])

    expect(unwrap(await listRecords(one.id)).map((record) => record.name)).toEqual(['第二次', '第一次'])
    expect(unwrap(await listRecords()).map((record) => record.id)).toEqual([other.id, second.id, first.id])
  })

  it('hands on the newest records of a long list while the rest still arrive, through the host\'s own bridge', async () => {
    const room = await makeClass()
    // 400 charts of 2,000 characters each: far more than the first batch the bridge hands on.
    await sql(
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
       INSERT INTO seating_records (class_id, name, rules_snapshot, seats, created_at)
       SELECT $1, 'chart ' || i, '{}', hex(zeroblob(1000)), printf('2024-01-01T00:%02d:%02d.000Z', i / 60, i % 60) FROM n`,
      [room.id],
    )
    const leading: number[] = []
    const whole = unwrap(await listRecords(room.id, (records) => leading.push(records.length)))
    expect(whole.map((record) => record.name).slice(0, 2)).toEqual(['chart 400', 'chart 399'])
    expect(whole).toHaveLength(400)
    // Some records came before the whole list, each time more of them, never past it.
    expect(leading.length).toBeGreaterThan(1)
    expect(leading[0]).toBeLessThan(400)
    expect(leading).toEqual([...leading].sort((a, b) => a - b))
    expect(leading.at(-1)).toBe(400)
  })

  it('names a record after the time in Shanghai when no name is given', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date('2024-05-01T02:05:09Z'))
    const room = await makeClass()
    const named = unwrap(await createRecord(room.id, { rulesSnapshot: '{"a":1}', seats: 'not json' }))
    expect(named).toMatchObject({ classId: room.id, name: '2024-05-01 10:05 排座', rulesSnapshot: '{"a":1}', seats: 'not json' })
    const given = unwrap(await createRecord(room.id, { name: '期中后调整', rulesSnapshot: '{}', seats: '[]' }))
    expect(given).toEqual({
      id: named.id + 1,
      classId: room.id,
      name: '期中后调整',
      rulesSnapshot: '{}',
      seats: '[]',
      createdAt: expect.stringMatching(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/),
    })
  })

  it('overwrites the texts of a record, keeping its name and creation time', async () => {
    const room = await makeClass()
    const saved = unwrap(await createRecord(room.id, { name: '期中', rulesSnapshot: '{"v":1}', seats: '[1]' }))
    await expect(updateRecord(saved.id, { seats: '[2]', rulesSnapshot: '{"v":2}' })).resolves.toEqual({
      ok: true,
      value: { ...saved, seats: '[2]', rulesSnapshot: '{"v":2}' },
    })

    unwrap(await deleteRecord(saved.id))
    await expect(updateRecord(saved.id, { seats: '[3]', rulesSnapshot: '{}' })).resolves.toEqual({
      ok: false,
      error: { kind: 'not_found', message: '排座记录不存在' },
    })
    await expect(getRecord(saved.id)).resolves.toEqual({
      ok: false,
      error: { kind: 'not_found', message: '排座记录不存在' },
    })
    await expect(deleteRecord(saved.id)).resolves.toEqual({ ok: true, value: undefined })
  })
})
