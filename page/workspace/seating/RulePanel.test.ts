// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import type { RuleConfig } from '../../data/types'
import RulePanel from './RulePanel.vue'
import { pupil } from './testing/fixtures'
import { byRole } from '../../ui/testing/byRole'

let wrapper: VueWrapper | undefined
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  document.body.innerHTML = ''
})

const rules = (fields: Partial<RuleConfig> = {}): RuleConfig => ({
  classId: 4,
  sortRule: 'score_desc',
  focusFrontEnabled: false,
  genderAlternate: true,
  isolatedIds: [2],
  ...fields,
})
const students = [pupil(1, { name: '<i>甲</i>' }), pupil(2, { name: '乙' }), pupil(3, { name: '丙' })]

async function mountPanel(props: Partial<InstanceType<typeof RulePanel>['$props']> = {}) {
  wrapper = mount(RulePanel, {
    attachTo: document.body,
    props: { open: true, rules: rules(), students, exclusions: [{ aId: 1, bId: 3 }], ...props },
  })
  await flushPromises()
  return wrapper
}

const panel = () => document.body.querySelector<HTMLElement>('[aria-label="排座规则"]')!
const select = (label: string) => panel().querySelector<HTMLSelectElement>(`select[aria-label="${label}"]`)!
const optionTexts = (label: string) => [...select(label).options].map((option) => option.text.trim())
const checkedRule = () => panel().querySelector<HTMLInputElement>('input[type="radio"]:checked')!.value
const chips = () => [...panel().querySelectorAll('[data-testid="isolated-chip"]')].map((chip) => chip.textContent!.trim())

async function choose(label: string, text: string) {
  const element = select(label)
  element.selectedIndex = [...element.options].findIndex((option) => option.text.trim() === text)
  element.dispatchEvent(new Event('change'))
  await flushPromises()
}
async function click(element: HTMLElement) {
  element.click()
  await flushPromises()
}
async function pickRule(value: string) {
  const radio = panel().querySelector<HTMLInputElement>(`input[type="radio"][value="${value}"]`)!
  radio.checked = true
  radio.dispatchEvent(new Event('change'))
  await flushPromises()
}

describe('RulePanel', () => {
  it('shows the rules, the pairs by name (markup as text) and the isolated students', async () => {
    await mountPanel()
    const ruleTexts = [...panel().querySelectorAll('[role="radiogroup"] label')].map((label) => label.textContent!.trim())
    expect(ruleTexts).toEqual(['身高从低到高', '身高从高到低', '成绩从低到高', '成绩从高到低', '随机', '性别均衡', '成绩均衡'])
    expect(checkedRule()).toBe('score_desc')
    expect(panel().querySelector('[data-testid="exclusion-row"]')!.textContent).toContain('<i>甲</i> ↔ 丙')
    expect(panel().querySelector('i')).toBeNull()
    expect(chips()).toEqual(['乙'])
    expect(optionTexts('选择学生')).toEqual(['选择学生', '<i>甲</i>', '丙'])
  })

  it('keeps edits across closing and reopening, and starts again when the rules are replaced', async () => {
    await mountPanel()
    await pickRule('random')
    await wrapper!.setProps({ open: false })
    await wrapper!.setProps({ open: true })
    expect(checkedRule()).toBe('random')
    await wrapper!.setProps({ rules: rules({ sortRule: 'height_desc' }) })
    expect(checkedRule()).toBe('height_desc')
  })

  it('saves the working copy, never the object it was given', async () => {
    const given = rules()
    await mountPanel({ rules: given })
    await choose('选择学生', '丙')
    await click(byRole('button', '添加隔离学生', panel())!)
    await click(byRole('button', '保存规则', panel())!)
    const [saved] = wrapper!.emitted('save')![0] as [RuleConfig]
    expect(saved).toEqual({ ...given, isolatedIds: [2, 3] })
    expect(given.isolatedIds).toEqual([2])
  })

  it('an isolated student leaves the select, and comes back when its chip is removed', async () => {
    await mountPanel()
    await choose('选择学生', '<i>甲</i>')
    await click(byRole('button', '添加隔离学生', panel())!)
    expect(chips()).toEqual(['乙', '<i>甲</i>'])
    expect(optionTexts('选择学生')).toEqual(['选择学生', '丙'])
    expect(select('选择学生').selectedOptions[0].text).toBe('选择学生')
    await click(byRole('button', '移除 乙', panel())!)
    expect(chips()).toEqual(['<i>甲</i>'])
    expect(optionTexts('选择学生')).toEqual(['选择学生', '乙', '丙'])
    await click(byRole('button', '移除 <i>甲</i>', panel())!)
    expect(panel().textContent).toContain('无')
  })

  it('"+" with one student chosen does nothing and keeps the choice; with two it asks for the pair and clears both', async () => {
    await mountPanel()
    await choose('学生 A', '乙')
    await click(byRole('button', '添加打散对', panel())!)
    expect(wrapper!.emitted('addExclusion')).toBeUndefined()
    expect(select('学生 A').selectedOptions[0].text).toBe('乙')
    await choose('学生 B', '乙')
    await click(byRole('button', '添加打散对', panel())!)
    expect(wrapper!.emitted('addExclusion')).toEqual([[2, 2]])
    expect([select('学生 A'), select('学生 B')].map((element) => element.selectedOptions[0].text)).toEqual(['学生 A', '学生 B'])
  })

  it('"移除" asks at once for the pair to go', async () => {
    await mountPanel()
    await click(byRole('button', '移除', panel())!)
    expect(wrapper!.emitted('removeExclusion')).toEqual([[1, 3]])
  })

  it('"重置" sends the defaults at once', async () => {
    await mountPanel()
    await click(byRole('button', '重置', panel())!)
    expect(wrapper!.emitted('save')).toEqual([
      [{ classId: 4, sortRule: 'height_asc', focusFrontEnabled: true, genderAlternate: true, isolatedIds: [] }],
    ])
    expect(checkedRule()).toBe('height_asc')
  })

  it('closes on "关闭" and on a press that starts and ends on the scrim, not on one that starts in the panel', async () => {
    await mountPanel()
    const scrim = document.body.querySelector<HTMLElement>('[data-testid="drawer-scrim"]')!
    panel().dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))
    scrim.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }))
    scrim.dispatchEvent(new MouseEvent('click', { bubbles: true }))
    expect(wrapper!.emitted('close')).toBeUndefined()
    scrim.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))
    scrim.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }))
    scrim.dispatchEvent(new MouseEvent('click', { bubbles: true }))
    expect(wrapper!.emitted('close')).toHaveLength(1)
    await click(byRole('button', '关闭', panel())!)
    expect(wrapper!.emitted('close')).toHaveLength(2)
  })
})
