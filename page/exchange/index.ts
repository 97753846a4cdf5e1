// Spreadsheet exchange: roster import and the three export workbooks.
export { parseStudentWorkbook, requiredImportHeaders } from './parseStudentWorkbook'
export { buildSeatingWorkbook } from './buildSeatingWorkbook'
export { buildGroupSeatingWorkbook } from './buildGroupSeatingWorkbook'
export { buildGroupRosterWorkbook } from './buildGroupRosterWorkbook'
export type { ImportedStudent, ParsedImport } from './types'
