// The seven sort rules in display order, with the text the rule drawer shows.
// The values themselves are the engine's one list.

import { sortRules } from '../engine'
import type { SortRule } from './types'

export const sortRuleOrder: readonly SortRule[] = sortRules

export const sortRuleLabels: Readonly<Record<SortRule, string>> = {
  height_asc: '身高从低到高',
  height_desc: '身高从高到低',
  score_asc: '成绩从低到高',
  score_desc: '成绩从高到低',
  random: '随机',
  gender_balance: '性别均衡',
  score_balance: '成绩均衡',
}
