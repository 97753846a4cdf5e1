// Backup and restore both close and rewrite the database file, so one waits
// for the other to end. The queue outlives the settings page: an action that
// runs on after the teacher left still holds its place.
let tail: Promise<unknown> = Promise.resolve()

export function runDatabaseFileWork<T>(work: () => Promise<T>): Promise<T> {
  const run = tail.then(work, work)
  tail = run.catch(() => undefined)
  return run
}
