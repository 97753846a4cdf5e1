// The first screen's web fonts are asked for as soon as the script runs, and
// the page is mounted once they are in (frame/main.ts). A face is fetched only
// once text that needs it is laid out, and text laid out while its face is
// still on the way is measured with the desktop's own fonts: finding one that
// holds a Chinese character cost the first frame some 50 ms, and the text was
// laid out again when the face came (docs/page-start.md). It imports nothing,
// so that it runs first.

// The words of the side bar and of the home page, its cards, its empty state
// and its loading line, by the weight each is drawn in (main.css and the
// screens' classes). A word drawn in a weight it is not asked for in waits
// for its face once drawn, as any other word does.
export const firstScreenText = {
  500: '点击右上角「新建班级」，填写行列数与布局模式即可开始排座加载中…×·网格小组讲台方位：前后左右0123456789',
  600: '首页记录设置我的班级还没有',
  700: 'Quillane新建班级',
} as const

// Nunito draws the Latin letters, digits and signs, Noto Sans SC everything
// from the CJK blocks on. Each family is asked only for its own part, so that
// only the faces the screen draws are fetched and decoded. Nunito's part holds
// a space in every weight: the screen's markup has spaces in each of them.
const inCjkBlocks = (character: string) => character.codePointAt(0)! >= 0x2e80

function requests(weight: string, text: string): Array<[font: string, text: string]> {
  const characters = [...text]
  const cjk = characters.filter(inCjkBlocks).join('')
  const asked: Array<[string, string]> = [[`${weight} 16px Nunito`, ' ' + characters.filter((c) => !inCjkBlocks(c)).join('')]]
  if (cjk) asked.push([`${weight} 16px "Noto Sans SC"`, cjk])
  return asked
}

// Settles once every face asked for is in or has failed. A face that fails
// leaves its text in the next family of the stack, as any late face would:
// nothing to report.
export function askForFirstScreenFonts(fonts: FontFaceSet | undefined = globalThis.document?.fonts): Promise<void> {
  if (!fonts) return Promise.resolve()
  const loads = Object.entries(firstScreenText).flatMap(([weight, text]) =>
    requests(weight, text).map(([font, part]) => fonts.load(font, part)),
  )
  return Promise.allSettled(loads).then(() => undefined)
}

// The faces come from the program itself, within some 80 ms of asking; should
// one hang, the page goes on at the limit and draws that text once it is in.
export function untilFontsOrLimit(fontsIn: Promise<void>, limitMs: number): Promise<void> {
  return new Promise((done) => {
    const limit = setTimeout(done, limitMs)
    void fontsIn.then(() => {
      clearTimeout(limit)
      done()
    })
  })
}

export const firstScreenFontsIn = askForFirstScreenFonts()
