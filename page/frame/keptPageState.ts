// The local state of a page the frame keeps while another is shown (App.vue).
// Left, an unmounted page loses its form, its open dialogs and its selections;
// a kept page holds them in one object that starts afresh whenever the page is
// left, so it comes back as a new visit would build it. While the page is
// shown, the state lives as any component's does.
import { onDeactivated, reactive } from 'vue'

export function useKeptPageState<T extends object>(fresh: () => T): T {
  const state = reactive(fresh()) as T
  onDeactivated(() => Object.assign(state, fresh()))
  return state
}
