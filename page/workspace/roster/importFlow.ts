// The import dialog's state and actions: pick a workbook, read what it holds,
// and hand its valid rows to the roster in one batch.
import { ref } from 'vue'
import { logger } from '../../data/logger'
import { errResult, validationError, type Result } from '../../data/result'
import type { ImportResult, ImportRowError, StudentInput } from '../../data/types'
import type { ParsedImport } from '../../exchange'
import { exchangeOnFirstUse } from '../exchangeOnFirstUse'
import { chooseOpenPath, type FileDialogOptions } from '../../data/fileDialogs'
import { readChosenFile } from '../../data/files'

export const importOpenOptions: FileDialogOptions = {
  filters: [{ name: 'Excel', extensions: ['xlsx', 'xls'] }],
  multiple: false,
}

export const readFailedText = '读取文件失败，请重试'

// A roster of 70 students is a few kilobytes. Reading a workbook blocks the
// page, and one of this size already takes about a second; larger files are
// refused unread, as a file the reader cannot take.
export const maxImportFileBytes = 5 * 1024 * 1024

async function parseWorkbook(bytes: Uint8Array): Promise<Result<ParsedImport>> {
  if (bytes.length <= maxImportFileBytes) return (await exchangeOnFirstUse()).parseStudentWorkbook(bytes)
  logger.error('解析 Excel 文件失败', new Error(`the file has ${bytes.length} bytes, more than ${maxImportFileBytes}`))
  return errResult(validationError('无法解析该文件，请确认为有效的 Excel 文件'))
}

/** The last component of a path, after its last "\" or "/". */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/')) + 1)
}

// Row errors the dialog lists. A sheet can hold thousands of bad rows; a
// teacher reads the first ones, and drawing them all stalls the page.
export const shownErrorRows = 100

/** The row errors the dialog lists, and how many it leaves out. */
export function errorRowsShown(errors: ImportRowError[]): { shown: ImportRowError[]; hidden: number } {
  return { shown: errors.slice(0, shownErrorRows), hidden: Math.max(0, errors.length - shownErrorRows) }
}

/** The rows can go in: at least one, and no row refused. */
export function canConfirm(parsed: ParsedImport | null): parsed is ParsedImport {
  return parsed !== null && parsed.rows.length > 0 && parsed.errors.length === 0
}

export function createImportFlow(importBatch: (rows: StudentInput[]) => Promise<ImportResult | null>) {
  const parsed = ref<ParsedImport | null>(null)
  const fileName = ref('')
  const errorText = ref('')
  const importing = ref(false)

  async function pickFile(): Promise<void> {
    const failure = { log: '读取导入文件失败', message: readFailedText }
    const chosen = await chooseOpenPath(importOpenOptions, failure)
    if (!chosen.ok) {
      errorText.value = chosen.error.message
      return
    }
    const path = chosen.value
    if (path === null) return
    const bytes = await readChosenFile(path, failure)
    if (!bytes.ok) {
      errorText.value = bytes.error.message
      return
    }
    fileName.value = fileNameOf(path)
    errorText.value = ''
    const answer = await parseWorkbook(bytes.value)
    if (answer.ok) {
      parsed.value = answer.value
    } else {
      errorText.value = answer.error.message
      parsed.value = null
    }
  }

  /** Answers the number imported, or null when nothing went in. */
  async function confirmImport(): Promise<number | null> {
    const current = parsed.value
    if (!current || current.rows.length === 0) return null
    importing.value = true
    let answer: ImportResult | null
    try {
      answer = await importBatch(current.rows)
    } finally {
      importing.value = false
    }
    // A failed store shows its error on the roster.
    if (!answer) return null
    if (answer.imported === 0 && answer.errors.length > 0) {
      // Closed meanwhile: the dialog has forgotten this file.
      if (parsed.value === current) parsed.value = { rows: current.rows, errors: [...current.errors, ...answer.errors] }
      return null
    }
    parsed.value = null
    fileName.value = ''
    return answer.imported
  }

  function forget(): void {
    parsed.value = null
    fileName.value = ''
    errorText.value = ''
  }

  return { parsed, fileName, errorText, importing, pickFile, confirmImport, forget }
}
