// The memory of a program and every process it started (the webview's web
// and network processes), read from /proc: resident and proportional sizes.
import { readdirSync, readFileSync } from 'node:fs'

export interface MemorySample {
  rssMb: number
  pssMb: number
  // Resident size of each kind of process, by its command name.
  byProcess: Record<string, number>
}

function parentOf(pid: number): number | null {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
    // The name may hold spaces and brackets; the fields after its last ')' are plain.
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1])
  } catch {
    return null
  }
}

export function processTree(root: number): number[] {
  const children = new Map<number, number[]>()
  for (const entry of readdirSync('/proc')) {
    const pid = Number(entry)
    if (!Number.isInteger(pid)) continue
    const parent = parentOf(pid)
    if (parent === null) continue
    children.set(parent, [...(children.get(parent) ?? []), pid])
  }
  const tree = [root]
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) ?? []))
  return tree
}

function fieldKb(text: string, name: string): number {
  return Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0)
}

export function memoryOf(root: number): MemorySample {
  let rss = 0
  let pss = 0
  const byProcess: Record<string, number> = {}
  for (const pid of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8')
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim()
      const resident = fieldKb(rollup, 'Rss')
      rss += resident
      pss += fieldKb(rollup, 'Pss')
      byProcess[name] = (byProcess[name] ?? 0) + resident / 1024
    } catch {
      // The process ended between the listing and the read.
    }
  }
  return { rssMb: rss / 1024, pssMb: pss / 1024, byProcess }
}

// Samples the tree every `everyMs` until stopped; answers the peak and the last sample.
export function watchMemory(root: number, everyMs = 100): { stop(): { peak: MemorySample; last: MemorySample } } {
  const peak: MemorySample = { rssMb: 0, pssMb: 0, byProcess: {} }
  let last: MemorySample = { rssMb: 0, pssMb: 0, byProcess: {} }
  const take = () => {
    last = memoryOf(root)
    peak.rssMb = Math.max(peak.rssMb, last.rssMb)
    peak.pssMb = Math.max(peak.pssMb, last.pssMb)
    for (const [name, mb] of Object.entries(last.byProcess)) peak.byProcess[name] = Math.max(peak.byProcess[name] ?? 0, mb)
  }
  take()
  const timer = setInterval(take, everyMs)
  return {
    stop() {
      clearInterval(timer)
      take()
      return { peak: { ...peak, byProcess: { ...peak.byProcess } }, last }
    },
  }
}
