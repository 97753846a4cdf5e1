// The workbook reader and writer (the spreadsheet library with it) are about
// two thirds of the page's one script. They stay part of that script, but
// their modules run on the first import or export instead of at every start:
// the build keeps the script whole and defers a module reached only by
// import() until that call. So nothing outside this file may import
// '../exchange' for its values (types are erased and cost nothing).
export type Exchange = typeof import('../exchange')

export const exchangeOnFirstUse = (): Promise<Exchange> => import('../exchange')
