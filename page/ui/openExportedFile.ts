// Opens a file the page has just written (an export or a backup) with its
// default application, from the "打开" action of a success notice. A file
// that has gone or that no program takes ends in a log line and a notice;
// nothing reaches the caller.
import { openChosenFile } from '../data/files'
import { toastInfo } from './notice'

const failure = { log: '打开导出文件失败', message: '无法打开文件：可能已被移动或删除' }

export async function openExportedFile(path: string): Promise<void> {
  const opened = await openChosenFile(path, failure)
  if (!opened.ok) toastInfo(opened.error.message)
}
