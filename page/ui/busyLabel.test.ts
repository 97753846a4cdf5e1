import { expect, it } from 'vitest'
import { busyLabel } from './busyLabel'

it('shows the busy caption only while busy', () => {
  expect(busyLabel(true, '备份数据', '备份中…')).toBe('备份中…')
  expect(busyLabel(false, '备份数据', '备份中…')).toBe('备份数据')
})
