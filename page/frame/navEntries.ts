// The side bar's entries, in the order they are drawn.
import type { Component } from 'vue'
import { History, House, Settings } from 'lucide-vue-next'

export interface NavEntry {
  name: 'home' | 'records' | 'settings'
  label: string
  icon: Component
}

export const navEntries: readonly NavEntry[] = [
  { name: 'home', label: '首页', icon: House },
  { name: 'records', label: '记录', icon: History },
  { name: 'settings', label: '设置', icon: Settings },
]

// An entry lights up only on its own route; the class workspace and
// unmatched paths light none.
export function isNavEntryActive(entry: NavEntry, currentRouteName: unknown): boolean {
  return entry.name === currentRouteName
}
