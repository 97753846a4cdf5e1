// The four screens. No catch-all, no redirect, no guard, no lazy loading:
// a path that matches nothing leaves the main area empty.
import type { RouteRecordRaw } from 'vue-router'
import HomePage from './HomePage.vue'
import RecordsPage from './RecordsPage.vue'
import SettingsPage from './SettingsPage.vue'
import ClassDetailPage from '../workspace/ClassDetailPage.vue'

export const routes: RouteRecordRaw[] = [
  { name: 'home', path: '/', component: HomePage },
  { name: 'class-detail', path: '/class/:id', component: ClassDetailPage },
  { name: 'records', path: '/records', component: RecordsPage },
  { name: 'settings', path: '/settings', component: SettingsPage },
]
