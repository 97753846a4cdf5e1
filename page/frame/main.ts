// The page's entry: one application, the store container, the router,
// mounted on #app. The first route is the home page.
// First, so that the first screen's fonts are on their way while the rest runs.
import { firstScreenFontsIn, untilFontsOrLimit } from './firstScreenFonts'
import { createApp } from 'vue'
import { createPinia } from 'pinia'
import 'vue-sonner/style.css'
import '../assets/fonts.css'
import '../assets/main.css'
import App from './App.vue'
import { router } from './router'

const app = createApp(App).use(createPinia()).use(router)
// Mounted once the first screen's faces are in, so that its text is laid out
// once, in its own faces (frame/firstScreenFonts.ts).
void untilFontsOrLimit(firstScreenFontsIn, 400).then(() => app.mount('#app'))
