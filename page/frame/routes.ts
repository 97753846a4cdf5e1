// The four screens. No catch-all, no redirect, no guard: a path that matches
// nothing leaves the main area empty. The class workspace is the one screen
// that the home page never needs, so its code loads when a class is first
// opened and the start reads and runs only the frame's.
import type { RouteRecordRaw } from 'vue-router'
import HomePage from './HomePage.vue'
import RecordsPage from './RecordsPage.vue'
import SettingsPage from './SettingsPage.vue'

export const routes: RouteRecordRaw[] = [
  { name: 'home', path: '/', component: HomePage },
  { name: 'class-detail', path: '/class/:id', component: () => import('../workspace/ClassDetailPage.vue') },
  { name: 'records', path: '/records', component: RecordsPage },
  { name: 'settings', path: '/settings', component: SettingsPage },
]
