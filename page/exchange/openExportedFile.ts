// Opens a file the page has just written (an export or a backup) with its
// default application, from the "打开" action of a success notice. A file
// that has gone or that no program takes ends in a log line and a notice;
// nothing reaches the caller.
import { logger } from '../data/logger'
import { toastInfo } from '../data/notice'
import { openWithDefaultApp } from '../platform/opener'

export async function openExportedFile(path: string): Promise<void> {
  try {
    await openWithDefaultApp(path)
  } catch (failure) {
    logger.error('打开导出文件失败', failure, { path })
    toastInfo('无法打开文件：可能已被移动或删除')
  }
}
