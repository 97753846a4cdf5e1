// Runs inside the real window's page: a teacher opens a class, generates a
// seating chart, saves it under a name and exports it. Answers one JSON report.
const ipc = globalThis.__QUILLANE_IPC__
const db = 'sqlite:seating.db'
const report = { steps: [] }
const sleep = (ms) => new Promise((done) => setTimeout(done, ms))
const until = async (what, probe, ms = 30000) => {
  const started = Date.now()
  for (;;) {
    const value = probe()
    if (value) return value
    if (Date.now() - started > ms) throw new Error('timed out waiting for ' + what)
    await sleep(50)
  }
}
const buttonNamed = (name, root = document) =>
  [...root.querySelectorAll('button')].find((button) => button.textContent.trim() === name)
const press = async (name, root) => (await until('button ' + name, () => buttonNamed(name, root))).click()
const noticeShown = (text) =>
  [...document.querySelectorAll('[data-sonner-toast]')].some((toast) => toast.textContent.includes(text))
const step = (name) => report.steps.push(name)

try {
  // The class and its roster, as the roster tab would have stored them.
  await ipc.invoke('plugin:sql|load', { db }, {})
  const run = (query, values) => ipc.invoke('plugin:sql|execute', { db, query, values }, {})
  const [, classId] = await run(
    "INSERT INTO classes (name, row_count, col_count, layout_mode, podium_side) VALUES ($1, 4, 5, 'grid', 'top')",
    ['三年级1班'],
  )
  const names = ['张伟', '王芳', '李娜', '刘洋', '陈静', '杨帆', '赵磊', '黄敏']
  for (const [index, name] of names.entries()) {
    await run('INSERT INTO students (class_id, student_no, name, gender, height_cm) VALUES ($1, $2, $3, $4, $5)', [
      classId, String(index + 1), name, index % 2 ? 'female' : 'male', 150 + index,
    ])
  }
  step('seeded')

  // From the records page back home, so the class list is read again; then open the class.
  location.hash = '#/records'
  await until('records page', () => document.querySelector('h1')?.textContent.includes('排座记录'))
  location.hash = '#/'
  // The card opens from the button that holds its name, as Tab and Enter reach it.
  const card = await until('class card', () =>
    [...document.querySelectorAll('[data-testid="class-card"]')].find((item) => item.textContent.includes('三年级1班')))
  const opener = [...card.querySelectorAll('button')].find((button) => button.textContent.includes('三年级1班'))
  opener.click()
  await press('排座表', await until('tab bar', () => document.querySelector('[role="tablist"]')))
  step('opened')

  await press('智能排座')
  await until('notice 已生成座位表', () => noticeShown('已生成座位表'))
  await until('seats drawn', () => !document.querySelector('[class*="-enter-active"], [class*="-leave-active"]'))
  report.seated = [...document.querySelectorAll('[data-seat]')].filter((seat) => seat.textContent.trim() !== '空').length
  // The seat colours are mixed by the webview itself: (1,1) must come out tinted.
  report.firstSeatBackground = getComputedStyle(document.querySelector('[data-seat="1,1"]')).backgroundColor
  step('generated')

  await press('保存记录')
  const nameInput = await until('record name', () => document.querySelector('input[placeholder="如：期中后调整"]'))
  nameInput.value = '开学排座'
  nameInput.dispatchEvent(new Event('input'))
  await press('保存', nameInput.closest('[role="dialog"]'))
  await until('notice 已保存记录', () => noticeShown('已保存记录「开学排座」'))
  step('saved')

  await press('导出 Excel')
  await until('notice 座位表已导出', () => noticeShown('座位表已导出'), 60000)
  step('exported')
} catch (failure) {
  report.failure = String(failure)
}
return JSON.stringify(report)
