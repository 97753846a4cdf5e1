// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'
import type { PodiumSide } from '../../data/types'
import GroupSeatGrid from './GroupSeatGrid.vue'
import SeatGrid from './SeatGrid.vue'
import { groupPalette, seatPalette } from './palettes'
import { pupil, twoAreas } from './testing/fixtures'

let wrapper: VueWrapper | undefined
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
})

const students = [pupil(1, { name: '<b>张三</b>', focusFront: true }), pupil(2, { name: '李四' })]

function mountGrid(props: Partial<InstanceType<typeof SeatGrid>['$props']> = {}) {
  wrapper = mount(SeatGrid, {
    props: {
      rows: 2,
      cols: 3,
      podiumSide: 'top' as PodiumSide,
      assignments: [
        { seat: { row: 1, col: 1 }, studentId: 1 },
        { seat: { row: 1, col: 2 }, studentId: 2 },
        { seat: { row: 2, col: 3 }, studentId: 99 },
        { seat: { row: 5, col: 5 }, studentId: 2 },
      ],
      students,
      ...props,
    },
  })
  return wrapper
}

function mountAreas(props: Partial<InstanceType<typeof GroupSeatGrid>['$props']> = {}) {
  wrapper = mount(GroupSeatGrid, {
    props: { areas: twoAreas(), rows: 2, cols: 3, podiumSide: 'top' as PodiumSide, students, ...props },
  })
  return wrapper
}

const seat = (key: string) => wrapper!.find(`[data-seat="${key}"]`)
const seatTexts = () => wrapper!.findAll('[data-seat]').map((cell) => cell.text())

describe('SeatGrid', () => {
  it('draws rows × cols in reading order: names as text, the focus tag, "空" for empty and unknown seats', () => {
    mountGrid()
    expect(seatTexts()).toEqual(['<b>张三</b>重点关注', '李四', '空', '空', '空', '空'])
    expect(wrapper!.find('b').exists()).toBe(false)
  })

  it('shows gender dots instead of names, keeping the focus tag', async () => {
    mountGrid({ showName: false })
    expect(seatTexts().slice(0, 2)).toEqual(['重点关注', ''])
    expect(seat('1,1').find('.gender-dot').classes()).toContain('bg-gender-male')
    expect(seat('1,2').find('.gender-dot').classes()).toContain('bg-gender-female')
  })

  it('draws the later of two assignments of one seat', () => {
    mountGrid({
      assignments: [
        { seat: { row: 1, col: 1 }, studentId: 1 },
        { seat: { row: 1, col: 1 }, studentId: 2 },
      ],
    })
    expect(seat('1,1').text()).toBe('李四')
  })

  it('colours seats by anti-diagonal: (1,1) violet, (1,2) and (2,1) green', () => {
    mountGrid()
    const tones = ['1,1', '1,2', '2,1', '2,2', '2,3'].map((key) => seat(key).attributes('data-tone'))
    expect(tones).toEqual(['2', '3', '3', '4', '5'])
    expect(seatPalette[2].background).toContain('--color-chalk-violet')
  })

  it('selects, deselects on a second click of the same seat, and reports a pair with the first seat first', async () => {
    mountGrid()
    await seat('1,1').trigger('click')
    expect(seat('1,1').classes()).toContain('seat-selected')
    await seat('1,1').trigger('click')
    expect(seat('1,1').classes()).not.toContain('seat-selected')
    expect(wrapper!.emitted('swap')).toBeUndefined()

    await seat('2,2').trigger('click')
    await seat('1,2').trigger('click')
    expect(wrapper!.emitted('swap')).toEqual([[{ row: 2, col: 2 }, { row: 1, col: 2 }]])
    expect(wrapper!.findAll('.seat-selected')).toHaveLength(0)
  })

  it('keeps the selection when new assignments arrive', async () => {
    mountGrid()
    await seat('1,1').trigger('click')
    await wrapper!.setProps({ assignments: [{ seat: { row: 2, col: 2 }, studentId: 1 }] })
    expect(seat('1,1').classes()).toContain('seat-selected')
  })

  it.each([
    { side: 'top' as const, order: ['podium', 'grid'] },
    { side: 'bottom' as const, order: ['grid', 'podium'] },
    { side: 'left' as const, order: ['podium', 'grid'] },
    { side: 'right' as const, order: ['grid', 'podium'] },
  ])('puts the podium strip $side and keeps row 1 on top', ({ side, order }) => {
    mountGrid({ podiumSide: side })
    const marks = [...wrapper!.element.querySelectorAll('[data-testid="podium"], [data-testid="seat-grid"]')].map((node) =>
      node.getAttribute('data-testid') === 'podium' ? 'podium' : 'grid',
    )
    expect(marks).toEqual(order)
    expect(wrapper!.findAll('[data-testid="podium"]')).toHaveLength(1)
    expect(wrapper!.find('[data-seat]').attributes('data-seat')).toBe('1,1')
  })
})

describe('GroupSeatGrid', () => {
  it('draws area seats with badges, "空" for empty seats and nothing between areas', () => {
    mountAreas({ areas: [...twoAreas(), { ...twoAreas()[0], group: 7, seats: [{ row: 9, col: 9, studentId: 1 }] }] })
    expect(seatTexts()).toEqual(['1组<b>张三</b>重点关注', '', '2组李四', '空', '', '空'])
    expect(wrapper!.findAll('.group-badge').map((badge) => badge.text())).toEqual(['1组', '2组'])
  })

  it('gives group 7 the colours of group 1', () => {
    const seventh = { ...twoAreas()[0], group: 7 }
    mountAreas({ areas: [seventh] })
    expect(seat('0,0').attributes('data-tone')).toBe('0')
    expect(seat('0,0').find('.group-badge').text()).toBe('7组')
    expect(groupPalette[0].badge).toBe('oklch(59.6% 0.145 163.225 / 1)')
  })

  it('a click between areas neither selects nor clears; seats of two groups pair up, counted from 0', async () => {
    mountAreas()
    await seat('0,1').trigger('click')
    expect(wrapper!.findAll('[aria-pressed="true"]')).toHaveLength(0)
    await seat('1,0').trigger('click')
    await seat('0,1').trigger('click')
    expect(seat('1,0').attributes('aria-pressed')).toBe('true')
    await seat('0,2').trigger('click')
    expect(wrapper!.emitted('swap')).toEqual([[{ row: 1, col: 0 }, { row: 0, col: 2 }]])
  })

  it('a second click on the selected area seat deselects it and emits nothing', async () => {
    mountAreas()
    await seat('0,0').trigger('click')
    await seat('0,0').trigger('click')
    await nextTick()
    expect(wrapper!.findAll('[aria-pressed="true"]')).toHaveLength(0)
    expect(wrapper!.emitted('swap')).toBeUndefined()
  })

  it('draws a stored chart with a seatless area or a seat outside the grid without throwing', () => {
    const bounds = { topRow: 0, leftCol: 0, width: 1, height: 1 }
    const stored = [{ group: 3, bounds, seats: [] }, { group: 2, bounds, seats: [{ row: 7, col: 7, studentId: 1 }] }, ...twoAreas()]
    mountAreas({ areas: stored })
    expect(seatTexts()).toEqual(['1组<b>张三</b>重点关注', '', '2组李四', '空', '', '空'])
  })

  it('an empty area list draws transparent cells that take no clicks', async () => {
    mountAreas({ areas: [] })
    expect(wrapper!.findAll('.area-outside')).toHaveLength(6)
    expect(wrapper!.findAll('button')).toHaveLength(0)
  })
})

describe('redrawing after a swap', () => {
  it('draws again only the seats whose occupant or selection changed', async () => {
    const SeatCell = (await import('./SeatCell.vue')).default as unknown as { render: (...args: unknown[]) => unknown }
    const original = SeatCell.render
    const drawn: string[] = []
    SeatCell.render = function (this: unknown, ...args: unknown[]) {
      const props = args[2] as { row: number; col: number }
      drawn.push(`${props.row},${props.col}`)
      return original.apply(this, args)
    }
    try {
      mountGrid()
      drawn.length = 0
      await seat('1,1').trigger('click')
      expect(drawn).toEqual(['1,1'])
      drawn.length = 0
      // A roster reload with the same students changes no seat.
      await wrapper!.setProps({ students: [...students] })
      expect(drawn).toEqual([])
      // The swap as the store answers it: untouched seats first, the two filled ones last.
      await seat('1,2').trigger('click')
      drawn.length = 0
      await wrapper!.setProps({
        assignments: [
          { seat: { row: 2, col: 3 }, studentId: 99 },
          { seat: { row: 5, col: 5 }, studentId: 2 },
          { seat: { row: 1, col: 1 }, studentId: 2 },
          { seat: { row: 1, col: 2 }, studentId: 1 },
        ],
      })
      expect(drawn.sort()).toEqual(['1,1', '1,2'])
    } finally {
      SeatCell.render = original
    }
  })
})
