// The drawer's editable copies of a rule configuration.
import type { RuleConfig } from '../../data/types'

/** A copy with a list of its own, in the field order records keep. */
export function copyRules(rules: RuleConfig): RuleConfig {
  return {
    classId: rules.classId,
    sortRule: rules.sortRule,
    focusFrontEnabled: rules.focusFrontEnabled,
    genderAlternate: rules.genderAlternate,
    isolatedIds: [...rules.isolatedIds],
  }
}
