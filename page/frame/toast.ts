// The screens' way to the notices; they live beneath the screens.
export { toastError, toastInfo, toastSuccess, type ToastAction, type ToastOptions } from '../data/notice'
