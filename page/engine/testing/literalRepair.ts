import type { Arrangement } from '../arrangement'
import { isAdjacent } from '../grid'
import { repairBudget } from '../repairBudget'
import { findAdjacentExclusions, swapStudents } from '../seatMaps'
import type { ExclusionPair } from '../types'

/**
 * The direct, unoptimised exclusion repair: every step rescans all pairs and
 * the seated students. Slow, and kept to check the fast repair against.
 */
export function repairExclusionsLiteral(arrangement: Arrangement, exclusions: readonly ExclusionPair[]): void {
  const { seated, seatMap, studentMap } = arrangement
  let budget = repairBudget(seated.length)
  let adjacent = findAdjacentExclusions(exclusions, studentMap)
  while (adjacent.length > 0 && budget > 0) {
    budget -= 1
    const { aId, bId } = adjacent[0]
    const aCell = studentMap.get(aId)!
    const swapWith = seated.find(
      (student) => student.id !== aId && student.id !== bId && !isAdjacent(studentMap.get(student.id)!, aCell),
    )
    if (swapWith === undefined) break
    swapStudents(bId, swapWith.id, seatMap, studentMap)
    adjacent = findAdjacentExclusions(exclusions, studentMap)
  }
}
