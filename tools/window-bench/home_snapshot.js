// Runs in place of the measurements when only the start is timed: answers the
// home page as it settles (its class list read, no spinner left), without its
// scripts, so the bare window can serve a static copy of it with the same
// stylesheet and fonts.
const settled = () => !document.body.textContent.includes('加载中')
for (let waited = 0; !settled() && waited < 10000; waited += 50) await new Promise((done) => setTimeout(done, 50))
for (const script of document.querySelectorAll('script, link[rel="modulepreload"]')) script.remove()
return JSON.stringify({ snapshot: '<!doctype html>\n' + document.documentElement.outerHTML })
