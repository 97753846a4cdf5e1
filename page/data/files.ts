// Reading, writing and opening a file the teacher chose in a native dialog,
// as screens use them: the answer is a Result, and a refusal has already been logged.
import { readFile, writeFile } from '../platform/fs'
import { openWithDefaultApp } from '../platform/opener'
import { logger } from './logger'
import { fileError, errResult, okResult, type Result } from './result'
import type { DialogFailure } from './fileDialogs'

export async function readChosenFile(path: string, failure: DialogFailure): Promise<Result<Uint8Array>> {
  try {
    return okResult(await readFile(path))
  } catch (thrown) {
    logger.error(failure.log, thrown, { path })
    return errResult(fileError(failure.message))
  }
}

export async function writeChosenFile(
  path: string,
  bytes: Uint8Array,
  failure: DialogFailure,
  context?: Record<string, unknown>,
): Promise<Result<void>> {
  try {
    await writeFile(path, bytes)
    return okResult()
  } catch (thrown) {
    logger.error(failure.log, thrown, context ?? { path })
    return errResult(fileError(failure.message))
  }
}

// With its default application, as the "打开" of a success notice does.
export async function openChosenFile(path: string, failure: DialogFailure): Promise<Result<void>> {
  try {
    await openWithDefaultApp(path)
    return okResult()
  } catch (thrown) {
    logger.error(failure.log, thrown, { path })
    return errResult(fileError(failure.message))
  }
}
