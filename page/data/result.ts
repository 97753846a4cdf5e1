// The answer of every data operation of the page: success with a value, or a
// failure carrying a Chinese sentence for the teacher.

export type ErrorKind = 'not_found' | 'conflict' | 'validation' | 'db' | 'file'

export interface AppError {
  kind: ErrorKind
  message: string
}

export type Result<T = void> = { ok: true; value: T } | { ok: false; error: AppError }

export function okResult(): Result<void>
export function okResult<T>(value: T): Result<T>
export function okResult<T>(value?: T): Result<T | undefined> {
  return { ok: true, value }
}

export function errResult<T = never>(error: AppError): Result<T> {
  return { ok: false, error }
}

export const notFoundError = (message: string): AppError => ({ kind: 'not_found', message })
export const conflictError = (message: string): AppError => ({ kind: 'conflict', message })
export const validationError = (message: string): AppError => ({ kind: 'validation', message })
export const dbError = (message: string): AppError => ({ kind: 'db', message })
// A file dialog, or a file read, written or opened, that the host refused.
export const fileError = (message: string): AppError => ({ kind: 'file', message })
