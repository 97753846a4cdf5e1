// @vitest-environment happy-dom
import { mount } from '@vue/test-utils'
import { h } from 'vue'
import { expect, it } from 'vitest'
import BusyButton from './BusyButton.vue'

it('shows the spinner and the busy caption only while busy, and its icon otherwise', async () => {
  const wrapper = mount(BusyButton, {
    props: { busy: false, text: '备份数据', busyText: '备份中…' },
    slots: { icon: () => h('i', { 'data-icon': '' }) },
  })
  expect([wrapper.text(), wrapper.find('[data-icon]').exists(), wrapper.find('.animate-spin').exists()]).toEqual(['备份数据', true, false])
  await wrapper.setProps({ busy: true })
  expect([wrapper.text(), wrapper.find('[data-icon]').exists(), wrapper.find('.animate-spin').exists()]).toEqual(['备份中…', false, true])
  await wrapper.setProps({ busyText: undefined })
  expect(wrapper.text()).toBe('备份数据')
})
