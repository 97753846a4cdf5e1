// The page's three kinds of notice, shown by the toast host in `App`: how an
// operation ended, told to the teacher.
import { toast } from 'vue-sonner'

export interface ToastAction {
  label: string
  onClick: () => void
}

export interface ToastOptions {
  action?: ToastAction
}

export function toastSuccess(message: string, options: ToastOptions = {}): void {
  const { action } = options
  // The host dismisses a notice after its action button ran.
  toast.success(message, action ? { action: { label: action.label, onClick: () => action.onClick() } } : {})
}

export function toastInfo(message: string): void {
  toast(message)
}

export function toastError(error: { message: string }): void {
  toast.error(error.message)
}
