// The native open and save dialogs as screens use them: the answer is the
// chosen path, null when the teacher cancelled (or, for an open dialog, chose
// anything but one path), or a failure that has already been logged.
import { showOpenDialog, showSaveDialog, type FileDialogOptions } from '../platform/dialog'
import { logger } from './logger'
import { fileError, errResult, okResult, type Result } from './result'

export type { FileDialogOptions, FileFilter } from '../platform/dialog'

// What a refused dialog is logged with, and the sentence for the teacher.
export interface DialogFailure {
  log: string
  message: string
}

async function choosePath(
  ask: () => Promise<unknown>,
  failure: DialogFailure,
  context?: Record<string, unknown>,
): Promise<Result<string | null>> {
  let answer: unknown
  try {
    answer = await ask()
  } catch (thrown) {
    if (context === undefined) logger.error(failure.log, thrown)
    else logger.error(failure.log, thrown, context)
    return errResult(fileError(failure.message))
  }
  return okResult(typeof answer === 'string' && answer ? answer : null)
}

export function chooseSavePath(
  options: FileDialogOptions,
  failure: DialogFailure,
  context?: Record<string, unknown>,
): Promise<Result<string | null>> {
  return choosePath(() => showSaveDialog(options), failure, context)
}

export function chooseOpenPath(options: FileDialogOptions, failure: DialogFailure): Promise<Result<string | null>> {
  return choosePath(() => showOpenDialog(options), failure)
}
