// What the native file dialogs of the backup and the restore are asked with.
import type { FileDialogOptions } from '../data/fileDialogs'

const databaseFilter = { name: 'SQLite 数据库', extensions: ['db'] }

export const backupSaveOptions: FileDialogOptions = {
  defaultPath: 'Quillane备份.db',
  filters: [databaseFilter],
}

export const restoreOpenOptions: FileDialogOptions = {
  filters: [databaseFilter],
}
