// Whole-file reads and writes. Contents cross the bridge as raw bytes; the
// write's path and options travel as headers beside its body.

import { invokeHost } from './invoke'

// Positions in the host's fixed list of folder kinds.
export enum BaseDirectory {
  Audio = 1,
  Cache = 2,
  Config = 3,
  Data = 4,
  LocalData = 5,
  Document = 6,
  Download = 7,
  Picture = 8,
  Public = 9,
  Video = 10,
  Resource = 11,
  Temp = 12,
  AppConfig = 13,
  AppData = 14,
  AppLocalData = 15,
  AppCache = 16,
  AppLog = 17,
  Desktop = 18,
  Executable = 19,
  Font = 20,
  Home = 21,
  Runtime = 22,
  Template = 23,
}

export interface FsOptions {
  baseDir?: BaseDirectory
}

export interface WriteFileOptions extends FsOptions {
  append?: boolean
  create?: boolean
  createNew?: boolean
}

function pathText(path: string | URL): string {
  if (path instanceof URL) {
    if (path.protocol !== 'file:') throw 'Must be a file URL.'
    return path.toString()
  }
  return path
}

export async function readFile(path: string | URL, options?: FsOptions): Promise<Uint8Array> {
  const answer = await invokeHost<unknown>('plugin:fs|read_file', { path: pathText(path), options })
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer)
  if (answer instanceof Uint8Array) return answer
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[])
  throw 'unexpected answer of plugin:fs|read_file'
}

export async function writeFile(path: string | URL, data: Uint8Array, options?: WriteFileOptions): Promise<void> {
  await invokeHost('plugin:fs|write_file', data, {
    headers: {
      path: encodeURIComponent(pathText(path)),
      // Without options this is the text "undefined", which the host reads as none.
      options: String(JSON.stringify(options)),
    },
  })
}
