// "导出 Excel" of every tab: ask where, build the workbook, write it, and
// offer to open it. Any failure on the way is logged once and shown as one
// notice that names its cause: the dialog and the write speak of the disk, a
// chart that cannot be made into a workbook says so. A cancelled dialog does
// nothing.
import { chooseSavePath } from '../data/fileDialogs'
import { writeChosenFile } from '../data/files'
import { logger } from '../data/logger'
import { openExportedFile } from '../ui/openExportedFile'
import { toastInfo, toastSuccess } from '../ui/notice'
import { exchangeOnFirstUse, type Exchange } from './exchangeOnFirstUse'

const exportFailedNotice = '导出失败：目标路径不可写或磁盘错误'
const buildFailedNotice = '导出失败：无法生成 Excel 文件'
const excelFilter = { name: 'Excel', extensions: ['xlsx'] }

// What no file name can hold on Windows or here: a class named "初二/3班" would
// otherwise propose the file "3班-座位表.xlsx" in a folder "初二".
// eslint-disable-next-line no-control-regex -- control characters are what it must find
const notInFileNames = /[<>:"/\\|?*\u0000-\u001f\u007f]/g

/** The name with every character a file name cannot hold made "_". */
export function fileNameFrom(name: string): string {
  return name.replace(notInFileNames, '_')
}

export interface WorkbookExport {
  /** The file name the save dialog proposes, in its usual folder; made fit for a file name here. */
  defaultPath: string
  /** The workbook's bytes, made with the workbook code (which runs on its first use). */
  build: (exchange: Exchange) => Uint8Array
  /** The notice shown once the file is written. */
  done: string
  /** The log line of a failure. */
  log: string
  context: Record<string, unknown>
}

export async function exportWorkbook({ defaultPath, build, done, log, context }: WorkbookExport): Promise<void> {
  const failure = { log, message: exportFailedNotice }
  const chosen = await chooseSavePath({ defaultPath: fileNameFrom(defaultPath), filters: [excelFilter] }, failure, context)
  if (!chosen.ok) {
    toastInfo(failure.message)
    return
  }
  const path = chosen.value
  if (path === null) return
  let bytes: Uint8Array
  try {
    bytes = build(await exchangeOnFirstUse())
  } catch (thrown) {
    logger.error(log, thrown, context)
    toastInfo(buildFailedNotice)
    return
  }
  const written = await writeChosenFile(path, bytes, failure, context)
  if (!written.ok) {
    toastInfo(failure.message)
    return
  }
  toastSuccess(done, { action: { label: '打开', onClick: () => void openExportedFile(path) } })
}
