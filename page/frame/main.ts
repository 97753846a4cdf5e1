// Placeholder until the frame lands: proves the page is served and runs.
const root = document.querySelector('#app')
if (root) root.textContent = 'Quillane'
