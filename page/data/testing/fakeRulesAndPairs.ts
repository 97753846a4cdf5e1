// An in-memory stand-in for the rule-configuration and exclusion repositories,
// for tests that run the real store "seating": it keeps the stored rules and
// pairs, records the calls, and fails the calls a test names. Each call is
// typed by the real repository's.
import { vi } from 'vitest'
import type * as exclusionRepository from '../exclusionRepository'
import { conflictError, dbError, errResult, okResult, validationError, type AppError } from '../result'
import { defaultRulesFor, type getRuleConfig, type saveRuleConfig } from '../ruleConfigRepository'
import type { Exclusion, RuleConfig } from '../types'

type Failing = 'getRuleConfig' | 'saveRuleConfig' | 'listExclusions' | 'createExclusion' | 'deleteExclusion'

const failureOf: Record<Failing, string> = {
  getRuleConfig: '查询规则配置失败',
  saveRuleConfig: '保存规则配置失败',
  listExclusions: '查询打散规则失败',
  createExclusion: '添加打散规则失败',
  deleteExclusion: '删除打散规则失败',
}

export function createFakeRulesAndPairs() {
  let nextId = 1
  const stored = {
    rules: new Map<number, RuleConfig>(),
    pairs: [] as Exclusion[],
    /** These calls answer the repository's database failure instead. */
    failing: new Set<Failing>(),
  }
  const refusal = (call: Failing): AppError | null => (stored.failing.has(call) ? dbError(failureOf[call]) : null)
  const calls = {
    getRuleConfig: vi.fn<typeof getRuleConfig>(async (classId) => {
      const failure = refusal('getRuleConfig')
      if (failure) return errResult(failure)
      const rules = stored.rules.get(classId)
      return okResult(rules ? { ...rules, isolatedIds: [...rules.isolatedIds] } : defaultRulesFor(classId))
    }),
    saveRuleConfig: vi.fn<typeof saveRuleConfig>(async (classId, config) => {
      const failure = refusal('saveRuleConfig')
      if (failure) return errResult(failure)
      const saved = { ...config, classId, isolatedIds: [...config.isolatedIds] }
      stored.rules.set(classId, saved)
      return okResult({ ...saved })
    }),
    listExclusions: vi.fn<typeof exclusionRepository.listExclusions>(async (classId) => {
      const failure = refusal('listExclusions')
      if (failure) return errResult(failure)
      return okResult(stored.pairs.filter((pair) => pair.classId === classId).map((pair) => ({ ...pair })))
    }),
    createExclusion: vi.fn<typeof exclusionRepository.createExclusion>(async (classId, aId, bId) => {
      if (aId === bId) return errResult(validationError('不能将同一学生设为打散对'))
      const failure = refusal('createExclusion')
      if (failure) return errResult(failure)
      const [studentAId, studentBId] = [Math.min(aId, bId), Math.max(aId, bId)]
      if (stored.pairs.some((pair) => pair.studentAId === studentAId && pair.studentBId === studentBId)) {
        return errResult(conflictError('该打散对已存在'))
      }
      const pair = { id: nextId++, classId, studentAId, studentBId }
      stored.pairs.push(pair)
      return okResult({ ...pair })
    }),
    deleteExclusion: vi.fn<typeof exclusionRepository.deleteExclusion>(async (id) => {
      const failure = refusal('deleteExclusion')
      if (failure) return errResult(failure)
      stored.pairs = stored.pairs.filter((pair) => pair.id !== id)
      return okResult()
    }),
  }
  return Object.assign(stored, calls)
}

export type FakeRulesAndPairs = ReturnType<typeof createFakeRulesAndPairs>
