// Spreadsheet exchange: roster import, the three export workbooks, opening an export.
export { parseStudentWorkbook, requiredImportHeaders } from './parseStudentWorkbook'
export { buildSeatingWorkbook } from './buildSeatingWorkbook'
export { buildGroupSeatingWorkbook } from './buildGroupSeatingWorkbook'
export { buildGroupRosterWorkbook } from './buildGroupRosterWorkbook'
export { openExportedFile } from './openExportedFile'
export type { ImportedStudent, ParsedImport } from './types'
