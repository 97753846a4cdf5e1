// The seven sort rules in display order, with the text the rule drawer shows.

import type { SortRule } from './types'

export const sortRuleOrder: readonly SortRule[] = [
  'height_asc',
  'height_desc',
  'score_asc',
  'score_desc',
  'random',
  'gender_balance',
  'score_balance',
]

export const sortRuleLabels: Readonly<Record<SortRule, string>> = {
  height_asc: '身高从低到高',
  height_desc: '身高从高到低',
  score_asc: '成绩从低到高',
  score_desc: '成绩从高到低',
  random: '随机',
  gender_balance: '性别均衡',
  score_balance: '成绩均衡',
}
