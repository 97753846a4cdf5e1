// Stand-in until the data layer lands: the class records as the page uses them.

export type LayoutMode = 'grid' | 'group'
export type PodiumSide = 'top' | 'bottom' | 'left' | 'right'

export interface SchoolClass {
  id: number
  name: string
  rowCount: number
  colCount: number
  layoutMode: LayoutMode
  podiumSide: PodiumSide
  createdAt: string
  updatedAt: string
}

export interface ClassInput {
  name: string
  rowCount: number
  colCount: number
  layoutMode: LayoutMode
  podiumSide?: PodiumSide
}
