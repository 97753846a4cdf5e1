// The workbook reader and writer are most of the page's script, and only an
// import or an export uses them: they load on first use. Callers start the
// load before their file dialog opens, so it runs while the teacher picks. A
// load that fails is tried afresh the next time.
export type Workbooks = typeof import('../exchange')

let loading: Promise<Workbooks> | null = null

export function loadWorkbooks(): Promise<Workbooks> {
  if (!loading) {
    loading = import('../exchange').catch((failure: unknown) => {
      loading = null
      throw failure
    })
    // A cancelled dialog never awaits it: that is no unhandled failure.
    loading.catch(() => {})
  }
  return loading
}
