// The first screen's web fonts are asked for as soon as the script runs. A
// face is fetched only once text that needs it is laid out, and the home
// page's text is laid out only after the page's modules have run, the
// application is mounted and the first route is drawn; asked for here, the
// faces arrive meanwhile, and the home page's first frame came 50-60 ms
// sooner (docs/page-start.md). It imports nothing, so that it runs first.

// The words of the side bar and of the home page, its cards and its empty
// state, in every weight the first screen draws.
export const firstScreenText =
  'Quillane首页记录设置我的班级新建还没有点击右上角「」，填写行列数与布局模式即可开始排座×·网格小组讲台方位：前后左右0123456789'
const firstScreenWeights = [400, 500, 600, 700]

export function askForFirstScreenFonts(fonts: FontFaceSet | undefined = globalThis.document?.fonts): void {
  if (!fonts) return
  for (const weight of firstScreenWeights) {
    // A face that fails to load leaves the text in the next family of the
    // stack, as any late face would: nothing to report.
    fonts.load(`${weight} 16px Nunito, "Noto Sans SC"`, firstScreenText).catch(() => {})
  }
}

askForFirstScreenFonts()
