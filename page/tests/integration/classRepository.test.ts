import { describe, expect, it } from 'vitest'
import { createClass, deleteClass, getClass, listClasses, updateClass } from '../../data/classRepository'
import { createExclusion } from '../../data/exclusionRepository'
import { createRecord } from '../../data/recordRepository'
import { getRuleConfig, saveRuleConfig } from '../../data/ruleConfigRepository'
import { listStudents } from '../../data/studentRepository'
import { addStudents, makeClass, rowsOf, sql, unwrap } from './testing/fixtures'
import { useTestHost } from './testing/testHostSession'

const host = useTestHost()

describe('classes', () => {
  it('lists nothing on a new database, then the newest class first', async () => {
    await expect(listClasses()).resolves.toEqual({ ok: true, value: [] })
    const older = await makeClass({ name: '一班' })
    const newer = await makeClass({ name: '二班' })
    // Creation times within one millisecond would tie; set them apart.
    await sql('UPDATE classes SET created_at = $1 WHERE id = $2', ['2024-01-01T00:00:00.000Z', older.id])
    const listed = unwrap(await listClasses())
    expect(listed.map((item) => item.name).slice(0, 2)).toEqual(['二班', '一班'])
    expect(listed[0]).toEqual(newer)
    await deleteClass(older.id)
    await deleteClass(newer.id)
  })

  it('stores "top" without a podium side and refuses a room of 16 rows', async () => {
    const created = await makeClass({ name: '四班', rowCount: 6, colCount: 8 })
    expect(created).toMatchObject({ name: '四班', rowCount: 6, colCount: 8, layoutMode: 'grid', podiumSide: 'top' })
    expect(created.createdAt).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/)

    const before = unwrap(await listClasses()).length
    await expect(createClass({ name: '大班', rowCount: 16, colCount: 8, layoutMode: 'grid' })).resolves.toEqual({
      ok: false,
      error: { kind: 'db', message: '创建班级失败' },
    })
    expect(unwrap(await listClasses())).toHaveLength(before)
  })

  it('refuses a room smaller than the roster, and counts only when the size is named', async () => {
    const room = await makeClass({ rowCount: 6, colCount: 6 })
    await addStudents(room.id, 30)

    await expect(updateClass(room.id, { rowCount: 5, colCount: 5 })).resolves.toEqual({
      ok: false,
      error: { kind: 'conflict', message: '布局容量 25 小于现有学生数 30，无法保存' },
    })
    expect(unwrap(await getClass(room.id)).rowCount).toBe(6)

    const resized = unwrap(await updateClass(room.id, { rowCount: 5, colCount: 6, podiumSide: 'left' }))
    expect(resized).toMatchObject({ rowCount: 5, colCount: 6, podiumSide: 'left', name: room.name })

    const sentBefore = host.transport.sent.length
    const renamed = unwrap(await updateClass(room.id, { name: '改名班', rowCount: null }))
    expect(renamed).toMatchObject({ name: '改名班', rowCount: 5, colCount: 6, podiumSide: 'left' })
    const queries = host.transport.sent.slice(sentBefore).map((call) => (call.payload as { query?: string }).query)
    expect(queries.some((query) => query?.includes('COUNT(*)'))).toBe(false)

    await expect(updateClass(999999, { name: 'x' })).resolves.toEqual({
      ok: false,
      error: { kind: 'not_found', message: '班级不存在' },
    })
  })

  it('deletes a class with its students, pairs, records and rules; a missing id is fine', async () => {
    const doomed = await makeClass()
    await addStudents(doomed.id, 3)
    const [a, b] = unwrap(await listStudents(doomed.id))
    unwrap(await createExclusion(doomed.id, a.id, b.id))
    unwrap(await createRecord(doomed.id, { name: '期中', rulesSnapshot: '{}', seats: '[]' }))
    unwrap(await saveRuleConfig(doomed.id, { ...unwrap(await getRuleConfig(doomed.id)), isolatedIds: [a.id] }))

    await expect(deleteClass(doomed.id)).resolves.toEqual({ ok: true, value: undefined })
    for (const table of ['students', 'exclusions', 'seating_records', 'seating_rule_configs']) {
      expect(await rowsOf(`SELECT id FROM ${table} WHERE class_id = $1`, [doomed.id]), table).toEqual([])
    }
    await expect(getClass(doomed.id)).resolves.toMatchObject({ ok: false, error: { kind: 'not_found' } })
    await expect(deleteClass(doomed.id)).resolves.toEqual({ ok: true, value: undefined })
  })
})

describe('rule configurations', () => {
  it('answers the default rules for a class without a row and writes nothing', async () => {
    const plain = await makeClass()
    await expect(getRuleConfig(plain.id)).resolves.toEqual({
      ok: true,
      value: { classId: plain.id, sortRule: 'height_asc', focusFrontEnabled: true, genderAlternate: true, isolatedIds: [] },
    })
    expect(await rowsOf('SELECT id FROM seating_rule_configs WHERE class_id = $1', [plain.id])).toEqual([])
  })

  it('keeps only current students as isolated and keeps one row per class', async () => {
    const ruled = await makeClass()
    await addStudents(ruled.id, 2)
    const [leaving, staying] = unwrap(await listStudents(ruled.id))
    const rules = {
      classId: ruled.id,
      sortRule: 'score_desc' as const,
      focusFrontEnabled: false,
      genderAlternate: true,
      isolatedIds: [leaving.id, staying.id],
    }
    unwrap(await saveRuleConfig(ruled.id, rules))
    await sql('DELETE FROM students WHERE id = $1', [leaving.id])

    await expect(saveRuleConfig(ruled.id, rules)).resolves.toEqual({
      ok: true,
      value: { ...rules, isolatedIds: [staying.id] },
    })
    await expect(getRuleConfig(ruled.id)).resolves.toEqual({ ok: true, value: { ...rules, isolatedIds: [staying.id] } })
    expect(await rowsOf('SELECT isolated_ids FROM seating_rule_configs WHERE class_id = $1', [ruled.id])).toEqual([
      { isolated_ids: `[${staying.id}]` },
    ])
  })

  it.each([
    ['[3,"x",7]', [3, 7]],
    ['not json', []],
    ['{"ids":[3]}', []],
  ])('reads a stored isolated list %j as %j', async (stored, ids) => {
    const odd = await makeClass()
    unwrap(await saveRuleConfig(odd.id, { ...unwrap(await getRuleConfig(odd.id)) }))
    await sql('UPDATE seating_rule_configs SET isolated_ids = $1 WHERE class_id = $2', [stored, odd.id])
    expect(unwrap(await getRuleConfig(odd.id)).isolatedIds).toEqual(ids)
  })
})
