// Opening a file with its default application (or the named program).

import { invokeHost } from './invoke'

export async function openWithDefaultApp(path: string, openWith?: string): Promise<void> {
  await invokeHost('plugin:opener|open_path', { path, with: openWith })
}
