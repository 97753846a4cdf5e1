// One row of `seating_rule_configs` per class; a class without one uses the
// default rules.

import { guarded, sqlLines } from './repository'
import { okResult, type Result } from './result'
import { flagColumn, intColumn, nullableTextColumn, textColumn } from './rows'
import type { RuleConfig, SortRule } from './types'

export interface DefaultRules {
  readonly sortRule: SortRule
  readonly focusFrontEnabled: boolean
  readonly genderAlternate: boolean
  readonly isolatedIds: readonly number[]
}

export const defaultRuleConfig: DefaultRules = Object.freeze({
  sortRule: 'height_asc',
  focusFrontEnabled: true,
  genderAlternate: true,
  isolatedIds: Object.freeze([]),
})

// A class's rules when it has no stored row, as a fresh object of its own.
export function defaultRulesFor(classId: number): RuleConfig {
  return { classId, ...defaultRuleConfig, isolatedIds: [] }
}

const upsertRuleConfigSql = sqlLines(
  'INSERT INTO seating_rule_configs (class_id, sort_rule, focus_front_enabled, gender_alternate, isolated_ids)',
  'VALUES ($1, $2, $3, $4, $5)',
  'ON CONFLICT(class_id) DO UPDATE SET',
  'sort_rule = excluded.sort_rule,',
  'focus_front_enabled = excluded.focus_front_enabled,',
  'gender_alternate = excluded.gender_alternate,',
  'isolated_ids = excluded.isolated_ids,',
  "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now')",
)

export function parseIsolatedIds(text: string | null | undefined): number[] {
  if (!text) return []
  let value: unknown
  try {
    value = JSON.parse(text)
  } catch {
    return []
  }
  if (!Array.isArray(value)) return []
  return value.filter((element): element is number => typeof element === 'number')
}

export function getRuleConfig(classId: number): Promise<Result<RuleConfig>> {
  return guarded('查询规则配置失败', { classId }, async (db) => {
    const rows = await db.select(
      'SELECT sort_rule, focus_front_enabled, gender_alternate, isolated_ids FROM seating_rule_configs WHERE class_id = $1',
      [classId],
    )
    if (rows.length === 0) {
      return okResult(defaultRulesFor(classId))
    }
    const row = rows[0]
    return okResult({
      classId,
      sortRule: textColumn(row, 'sort_rule') as SortRule,
      focusFrontEnabled: flagColumn(row, 'focus_front_enabled'),
      genderAlternate: flagColumn(row, 'gender_alternate'),
      isolatedIds: parseIsolatedIds(nullableTextColumn(row, 'isolated_ids')),
    })
  })
}

export function saveRuleConfig(classId: number, config: RuleConfig): Promise<Result<RuleConfig>> {
  return guarded('保存规则配置失败', { classId }, async (db) => {
    const rows = await db.select('SELECT id FROM students WHERE class_id = $1', [classId])
    const current = new Set(rows.map((row) => intColumn(row, 'id')))
    const isolatedIds = config.isolatedIds.filter((id) => current.has(id))
    await db.execute(upsertRuleConfigSql, [
      classId,
      config.sortRule,
      config.focusFrontEnabled ? 1 : 0,
      config.genderAlternate ? 1 : 0,
      JSON.stringify(isolatedIds),
    ])
    return okResult({
      classId,
      sortRule: config.sortRule,
      focusFrontEnabled: config.focusFrontEnabled,
      genderAlternate: config.genderAlternate,
      isolatedIds,
    })
  })
}
