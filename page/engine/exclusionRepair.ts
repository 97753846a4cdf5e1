import type { Arrangement } from './arrangement'
import { repairBudget } from './repairBudget'
import { findAdjacentExclusions } from './seatMaps'
import type { ExclusionPair } from './types'

/**
 * Separates adjacent exclusion pairs. Each step takes the first adjacent pair
 * (a, b) in input order and exchanges b with the first seated student, in
 * sorted order, who is neither a nor b and does not sit next to a; the repair
 * ends when no pair is adjacent, no such student exists, or the budget is spent.
 *
 * The steps are computed on index arrays with the adjacent pairs kept as a bit
 * set, so a step costs a few cells' worth of work instead of a scan of every
 * pair. And since each step depends only on the current seating, a run that
 * meets a seating it has seen repeats itself from there: the cycle is found
 * (Brent's method) and the rest of the budget is skipped modulo its length,
 * which ends in exactly the seating the full run would reach.
 */
export function repairExclusions(arrangement: Arrangement, exclusions: readonly ExclusionPair[]): void {
  if (findAdjacentExclusions(exclusions, arrangement.studentMap).length === 0) return
  const repair = new RepairRun(arrangement, exclusions)
  repair.run(repairBudget(arrangement.seated.length))
  repair.writeBack()
}

const noPair = -1
const noStudent = -1
const noCell = -1

class RepairRun {
  private readonly arrangement: Arrangement
  private readonly count: number
  /** Cell of each seated student (by sorted index), and the inverse. */
  private readonly cellOf: Int32Array
  private readonly occupant: Int32Array
  private readonly cellRow: Int32Array
  private readonly cellCol: Int32Array
  /** Four neighbour cells per cell, noCell-padded. */
  private readonly neighbours: Int32Array
  /** Per ordered student pair, the first input index of an exclusion between them. */
  private readonly pairIndex: Int32Array
  private readonly pairA: Int32Array
  private readonly pairB: Int32Array
  /** Bit p is set while the pair with input index p (the first of its students) sits adjacent. */
  private readonly adjacentBits: Uint32Array
  /** Two independent 32-bit hashes of the seating, kept up to date on every exchange. */
  private hashLow = 0
  private hashHigh = 0

  constructor(arrangement: Arrangement, exclusions: readonly ExclusionPair[]) {
    this.arrangement = arrangement
    const { grid, seated, studentMap } = arrangement
    const count = seated.length
    const cellCount = grid.cells.length
    this.count = count

    this.cellRow = new Int32Array(cellCount)
    this.cellCol = new Int32Array(cellCount)
    this.neighbours = new Int32Array(cellCount * 4).fill(noCell)
    grid.cells.forEach((cell, c) => {
      this.cellRow[c] = cell.row
      this.cellCol[c] = cell.col
      grid.neighbours(cell).forEach((neighbour, i) => {
        this.neighbours[c * 4 + i] = grid.indexOf(neighbour)
      })
    })

    const indexOfId = new Map<number, number>()
    seated.forEach((student, k) => indexOfId.set(student.id, k))
    this.cellOf = new Int32Array(count)
    this.occupant = new Int32Array(cellCount).fill(noStudent)
    seated.forEach((student, k) => {
      const c = grid.indexOf(studentMap.get(student.id)!)
      this.cellOf[k] = c
      this.occupant[c] = k
      this.hashLow ^= hashLow(k, c, cellCount)
      this.hashHigh ^= hashHigh(k, c, cellCount)
    })

    this.pairIndex = new Int32Array(count * count).fill(noPair)
    this.pairA = new Int32Array(exclusions.length)
    this.pairB = new Int32Array(exclusions.length)
    exclusions.forEach(({ aId, bId }, p) => {
      const a = indexOfId.get(aId)
      const b = indexOfId.get(bId)
      this.pairA[p] = a ?? noStudent
      this.pairB[p] = b ?? noStudent
      // A pair with a student who has no cell, or with one student twice, never sits adjacent.
      if (a === undefined || b === undefined || a === b || this.pairIndex[a * count + b] !== noPair) return
      this.pairIndex[a * count + b] = p
      this.pairIndex[b * count + a] = p
    })
    this.adjacentBits = new Uint32Array(Math.ceil(exclusions.length / 32))
    for (let k = 0; k < count; k++) this.markAround(k, true)
  }

  /** Runs at most `budget` exchanges, skipping whole cycles of seatings. */
  run(budget: number): void {
    const checkpoint = this.cellOf.slice()
    let checkpointLow = this.hashLow
    let checkpointHigh = this.hashHigh
    let power = 1
    let sinceCheckpoint = 0
    for (let steps = 0; steps < budget; ) {
      if (!this.step()) return
      steps += 1
      sinceCheckpoint += 1
      if (this.hashLow === checkpointLow && this.hashHigh === checkpointHigh && this.sameSeating(checkpoint)) {
        // The seating repeats every `sinceCheckpoint` steps from here on.
        for (let left = (budget - steps) % sinceCheckpoint; left > 0; left--) this.step()
        return
      }
      if (sinceCheckpoint === power) {
        checkpoint.set(this.cellOf)
        checkpointLow = this.hashLow
        checkpointHigh = this.hashHigh
        power *= 2
        sinceCheckpoint = 0
      }
    }
  }

  /** Puts the repaired seating back into the arrangement's maps, keeping the seat map's entry order. */
  writeBack(): void {
    const { grid, seated, seatMap, studentMap } = this.arrangement
    for (const cell of seatMap.keys()) {
      const id = seated[this.occupant[grid.indexOf(cell)]].id
      seatMap.set(cell, id)
      studentMap.set(id, cell)
    }
  }

  /** One repair step; false when no pair is adjacent or no student can take b's place. */
  private step(): boolean {
    const p = this.firstAdjacentPair()
    if (p === noPair) return false
    const a = this.pairA[p]
    const b = this.pairB[p]
    const aCell = this.cellOf[a]
    const aRow = this.cellRow[aCell]
    const aCol = this.cellCol[aCell]
    let w = noStudent
    for (let k = 0; k < this.count; k++) {
      if (k === a || k === b) continue
      const c = this.cellOf[k]
      if (Math.abs(this.cellRow[c] - aRow) + Math.abs(this.cellCol[c] - aCol) === 1) continue
      w = k
      break
    }
    if (w === noStudent) return false
    this.exchange(b, w)
    return true
  }

  private exchange(x: number, y: number): void {
    const cellCount = this.occupant.length
    const xCell = this.cellOf[x]
    const yCell = this.cellOf[y]
    this.markAround(x, false)
    this.markAround(y, false)
    this.hashLow ^= hashLow(x, xCell, cellCount) ^ hashLow(y, yCell, cellCount)
    this.hashHigh ^= hashHigh(x, xCell, cellCount) ^ hashHigh(y, yCell, cellCount)
    this.cellOf[x] = yCell
    this.cellOf[y] = xCell
    this.occupant[xCell] = y
    this.occupant[yCell] = x
    this.hashLow ^= hashLow(x, yCell, cellCount) ^ hashLow(y, xCell, cellCount)
    this.hashHigh ^= hashHigh(x, yCell, cellCount) ^ hashHigh(y, xCell, cellCount)
    this.markAround(x, true)
    this.markAround(y, true)
  }

  /** Sets or clears the bits of the pairs between student k and its current neighbours. */
  private markAround(k: number, adjacent: boolean): void {
    const base = this.cellOf[k] * 4
    for (let i = 0; i < 4; i++) {
      const c = this.neighbours[base + i]
      if (c === noCell) continue
      const other = this.occupant[c]
      if (other === noStudent) continue
      const p = this.pairIndex[k * this.count + other]
      if (p === noPair) continue
      if (adjacent) this.adjacentBits[p >>> 5] |= 1 << (p & 31)
      else this.adjacentBits[p >>> 5] &= ~(1 << (p & 31))
    }
  }

  private firstAdjacentPair(): number {
    const bits = this.adjacentBits
    for (let word = 0; word < bits.length; word++) {
      const value = bits[word]
      if (value !== 0) return word * 32 + (31 - Math.clz32(value & -value))
    }
    return noPair
  }

  private sameSeating(cells: Int32Array): boolean {
    for (let k = 0; k < this.count; k++) if (cells[k] !== this.cellOf[k]) return false
    return true
  }
}

// Hashes of "student k sits in cell c"; XOR over all students gives the seating's hash.
function hashLow(k: number, c: number, cellCount: number): number {
  return mix32(k * cellCount + c)
}

function hashHigh(k: number, c: number, cellCount: number): number {
  return mix32((k * cellCount + c) ^ 0x5bd1e995)
}

function mix32(value: number): number {
  let x = value | 0
  x ^= x >>> 16
  x = Math.imul(x, 0x7feb352d)
  x ^= x >>> 15
  x = Math.imul(x, 0x846ca68b)
  x ^= x >>> 16
  return x
}
