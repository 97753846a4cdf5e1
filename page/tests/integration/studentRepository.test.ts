import { describe, expect, it } from 'vitest'
import { createExclusion, deleteExclusion, listExclusions } from '../../data/exclusionRepository'
import {
  createStudent,
  deleteStudent,
  importStudents,
  listStudents,
  updateStudent,
} from '../../data/studentRepository'
import type { StudentInput } from '../../data/types'
import { addStudents, makeClass, roster, rowsOf, sql, unwrap } from './testing/fixtures'
import { useTestHost } from './testing/testHostSession'

useTestHost()

const student = (studentNo: string, more: Partial<StudentInput> = {}): StudentInput => ({
  studentNo,
  name: '李雷',
  gender: 'male',
  ...more,
})

async function numbersOf(classId: number): Promise<string[]> {
  return unwrap(await listStudents(classId)).map((item) => item.studentNo)
}

describe('students', () => {
  it('accepts the 70th student and refuses the 71st', async () => {
    const full = await makeClass()
    await addStudents(full.id, 69)
    const seventieth = unwrap(await createStudent(full.id, student('070', { focusFront: true, note: '近视' })))
    expect(seventieth).toMatchObject({ classId: full.id, studentNo: '070', focusFront: true, note: '近视' })
    await expect(createStudent(full.id, student('071'))).resolves.toEqual({
      ok: false,
      error: { kind: 'conflict', message: '单班学生总数不能超过 70 人' },
    })
    expect(await numbersOf(full.id)).toHaveLength(70)
  })

  it('stores what was given and reads it back mapped', async () => {
    const room = await makeClass()
    const created = unwrap(
      await createStudent(room.id, student(' 12 ', { gender: 'female', heightCm: 158, score: 92.5 })),
    )
    expect(created).toEqual({
      id: expect.any(Number),
      classId: room.id,
      studentNo: ' 12 ',
      name: '李雷',
      gender: 'female',
      heightCm: 158,
      score: 92.5,
      focusFront: false,
      note: null,
      createdAt: expect.stringMatching(/Z$/),
      updatedAt: expect.stringMatching(/Z$/),
    })
    await expect(createStudent(room.id, student('', { name: '' }))).resolves.toEqual({
      ok: false,
      error: { kind: 'validation', message: '学号不能为空' },
    })
  })

  it('orders the roster by number as text', async () => {
    const room = await makeClass()
    for (const no of ['2', '10', '1']) unwrap(await createStudent(room.id, student(no)))
    expect(await numbersOf(room.id)).toEqual(['1', '10', '2'])
  })

  it('refuses a number taken in the class, on create and on update', async () => {
    const room = await makeClass()
    unwrap(await createStudent(room.id, student('07')))
    const other = unwrap(await createStudent(room.id, student('08')))
    await expect(createStudent(room.id, student('07'))).resolves.toEqual({
      ok: false,
      error: { kind: 'conflict', message: '学号 07 在该班级中已存在' },
    })
    await expect(updateStudent(other.id, { studentNo: '07' })).resolves.toEqual({
      ok: false,
      error: { kind: 'conflict', message: '学号在该班级中已存在' },
    })
    // The same number in another class is fine.
    const elsewhere = await makeClass()
    expect(unwrap(await createStudent(elsewhere.id, student('07'))).studentNo).toBe('07')
  })

  it('merges a patch: null clears height, score and note; a bad height changes nothing', async () => {
    const room = await makeClass()
    const stored = unwrap(await createStudent(room.id, student('01', { heightCm: 150, score: 80, note: '班长' })))
    const cleared = unwrap(await updateStudent(stored.id, { heightCm: null, name: null }))
    expect(cleared).toMatchObject({ studentNo: '01', name: '李雷', heightCm: null, score: 80, note: '班长' })

    await expect(updateStudent(stored.id, { heightCm: 0 })).resolves.toEqual({
      ok: false,
      error: { kind: 'validation', message: '身高必须为正整数（cm）' },
    })
    await expect(updateStudent(stored.id, { score: null, note: null, focusFront: true })).resolves.toMatchObject({
      ok: true,
      value: { heightCm: null, score: null, note: null, focusFront: true },
    })
    await expect(updateStudent(987654, { name: '无名' })).resolves.toEqual({
      ok: false,
      error: { kind: 'not_found', message: '学生不存在' },
    })
  })

  it('answers a stored value of the wrong kind as a database failure, not a crash', async () => {
    const room = await makeClass()
    unwrap(await createStudent(room.id, student('01')))
    await sql("UPDATE students SET score = 'abc' WHERE class_id = $1", [room.id])
    await expect(listStudents(room.id)).resolves.toEqual({
      ok: false,
      error: { kind: 'db', message: '查询学生列表失败' },
    })
  })
})

describe('importing a roster', () => {
  it('stores 10 rows into a class of 60, and nothing into a class of 61', async () => {
    const sixty = await makeClass()
    await addStudents(sixty.id, 60)
    await expect(importStudents(sixty.id, roster(10, 100))).resolves.toEqual({
      ok: true,
      value: { imported: 10, errors: [] },
    })
    expect(await numbersOf(sixty.id)).toHaveLength(70)

    const sixtyOne = await makeClass()
    await addStudents(sixtyOne.id, 61)
    await expect(importStudents(sixtyOne.id, roster(10, 100))).resolves.toEqual({
      ok: true,
      value: { imported: 0, errors: [{ row: 0, reason: '导入后总数 71 超过单班上限 70 人' }] },
    })
    expect(await numbersOf(sixtyOne.id)).toHaveLength(61)
  })

  it('reports row errors and numbers repeated in the file, storing nothing', async () => {
    const room = await makeClass()
    const rows = roster(6)
    rows[4] = { ...rows[4], studentNo: rows[1].studentNo }
    rows[2] = { ...rows[2], gender: '女' as never }
    await expect(importStudents(room.id, rows)).resolves.toEqual({
      ok: true,
      value: {
        imported: 0,
        errors: [
          { row: 4, reason: '性别必须为男或女' },
          { row: 6, reason: `学号 ${rows[1].studentNo} 在导入文件中重复` },
        ],
      },
    })
    expect(await numbersOf(room.id)).toEqual([])
  })

  it('rolls the whole batch back when a number exists in the class', async () => {
    const room = await makeClass()
    await addStudents(room.id, 3)
    // Rows before and after the clash must not stay behind.
    const rows = [...roster(2, 50), ...roster(1, 2), ...roster(2, 60)]
    await expect(importStudents(room.id, rows)).resolves.toEqual({
      ok: true,
      value: { imported: 0, errors: [{ row: 0, reason: '存在与班级现有学生重复的学号' }] },
    })
    expect(await numbersOf(room.id)).toEqual(['001', '002', '003'])
    // The connection is out of the transaction: a later write stays.
    unwrap(await createStudent(room.id, student('900')))
    expect(await numbersOf(room.id)).toContain('900')
  })

  it('answers a failure of the database inside the batch as a failed import, rolled back', async () => {
    const room = await makeClass()
    await sql('DELETE FROM classes WHERE id = $1', [room.id])
    // The class is gone, so the first insert breaks its foreign key.
    await expect(importStudents(room.id, roster(3))).resolves.toEqual({
      ok: false,
      error: { kind: 'db', message: '导入学生失败' },
    })
    expect(await rowsOf('SELECT id FROM students WHERE class_id = $1', [room.id])).toEqual([])
  })
})

describe('exclusion pairs', () => {
  it('stores the smaller id first, once, and refuses a pair of one student', async () => {
    const room = await makeClass()
    await addStudents(room.id, 3)
    const [a, b, c] = unwrap(await listStudents(room.id))
    const pair = unwrap(await createExclusion(room.id, c.id, a.id))
    expect(pair).toEqual({ id: expect.any(Number), classId: room.id, studentAId: a.id, studentBId: c.id })
    await expect(createExclusion(room.id, a.id, c.id)).resolves.toEqual({
      ok: false,
      error: { kind: 'conflict', message: '该打散对已存在' },
    })
    await expect(createExclusion(room.id, b.id, b.id)).resolves.toEqual({
      ok: false,
      error: { kind: 'validation', message: '不能将同一学生设为打散对' },
    })
    const second = unwrap(await createExclusion(room.id, b.id, c.id))
    expect(unwrap(await listExclusions(room.id)).map((item) => item.id)).toEqual([pair.id, second.id])
    unwrap(await deleteExclusion(pair.id))
    expect(unwrap(await listExclusions(room.id))).toEqual([second])
  })

  it('goes with a deleted student', async () => {
    const room = await makeClass()
    await addStudents(room.id, 3)
    const [a, b, c] = unwrap(await listStudents(room.id))
    unwrap(await createExclusion(room.id, a.id, b.id))
    unwrap(await createExclusion(room.id, c.id, b.id))
    const kept = unwrap(await createExclusion(room.id, a.id, c.id))
    unwrap(await deleteStudent(b.id))
    expect(unwrap(await listExclusions(room.id))).toEqual([kept])
    await expect(deleteStudent(b.id)).resolves.toEqual({ ok: true, value: undefined })
  })

  it('answers a pair naming no student as a database failure', async () => {
    const room = await makeClass()
    await expect(createExclusion(room.id, 555555, 555556)).resolves.toEqual({
      ok: false,
      error: { kind: 'db', message: '添加打散规则失败' },
    })
  })
})
