// Native open and save dialogs. Both answer the chosen path, or null when the
// teacher cancels.

import { invokeHost } from './invoke'

export interface FileFilter {
  name: string
  extensions: string[]
}

export interface FileDialogOptions {
  title?: string
  filters?: FileFilter[]
  multiple?: boolean
  defaultPath?: string
}

export function showOpenDialog(options: FileDialogOptions = {}): Promise<unknown> {
  return invokeHost('plugin:dialog|open', { options })
}

export function showSaveDialog(options: FileDialogOptions = {}): Promise<string | null> {
  return invokeHost<string | null>('plugin:dialog|save', { options })
}
