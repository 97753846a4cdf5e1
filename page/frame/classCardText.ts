// The two text lines of a class card.

const layoutLabels: Record<string, string> = { grid: '网格布局' }
const podiumLabels: Record<string, string> = { top: '前', bottom: '后', left: '左', right: '右' }

export function classSizeLine(cls: { rowCount: number; colCount: number; layoutMode: string }): string {
  return `${cls.rowCount} 行 × ${cls.colCount} 列 · ${layoutLabels[cls.layoutMode] ?? '小组布局'}`
}

export function classPodiumLine(cls: { podiumSide: string }): string {
  return `讲台方位：${podiumLabels[cls.podiumSide] ?? ''}`
}
