// Navigation lives in the URL hash, so moving between screens never reloads
// the document the host served.
import { createRouter, createWebHashHistory, type RouterHistory } from 'vue-router'
import { routes } from './routes'

export function createAppRouter(history: RouterHistory = createWebHashHistory()) {
  return createRouter({ history, routes })
}

export const router = createAppRouter()
