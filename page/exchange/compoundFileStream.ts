// Takes the workbook stream out of an OLE2 compound file (.xls) with bounded
// work: every sector chain is walked at most once, so a damaged file ends in
// an error instead of a loop. The workbook reader then gets the bare BIFF
// stream and never walks the container itself (its own walk can loop on a
// damaged chain, and it also parses the summary streams, whose counts are
// taken on trust).

const endOfChain = 0xfffffffe
const noStream = 0xffffffff
const headerBytes = 512

function fail(reason: string): never {
  throw new Error(`damaged compound file: ${reason}`)
}

/** The "Workbook" stream (Excel 97 and later) or, failing that, the "Book" stream (Excel 5 and 95). */
export function compoundFileWorkbookStream(file: Uint8Array): { name: 'Workbook' | 'Book'; stream: Uint8Array } {
  if (file.length < headerBytes) fail('shorter than its header')
  const view = new DataView(file.buffer, file.byteOffset, file.byteLength)
  const u16 = (at: number) => view.getUint16(at, true)
  const u32 = (at: number) => view.getUint32(at, true)

  const sectorShift = u16(0x1e)
  if (sectorShift !== 9 && sectorShift !== 12) fail(`sector shift ${sectorShift}`)
  const sectorSize = 1 << sectorShift
  const miniSectorSize = 1 << u16(0x20)
  if (miniSectorSize !== 64) fail('mini sector size')
  const miniStreamCutoff = u32(0x38)
  const sectorCount = Math.floor((file.length - sectorSize) / sectorSize) + 1
  const sectorOffset = (sector: number) => {
    if (sector >= sectorCount) fail(`sector ${sector} beyond the end`)
    return (sector + 1) * sectorSize
  }

  // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
  const fatSectors: number[] = []
  for (let i = 0; i < 109; i++) fatSectors.push(u32(0x4c + i * 4))
  const seenDifat = new Set<number>()
  for (let difat = u32(0x44); difat !== endOfChain && difat !== noStream; ) {
    if (seenDifat.has(difat)) fail('DIFAT chain loops')
    seenDifat.add(difat)
    const at = sectorOffset(difat)
    const perSector = sectorSize / 4 - 1
    for (let i = 0; i < perSector; i++) fatSectors.push(u32(at + i * 4))
    difat = u32(at + perSector * 4)
  }
  const fatSectorCount = Math.min(u32(0x2c), fatSectors.length)
  const fat: number[] = []
  for (let i = 0; i < fatSectorCount; i++) {
    const at = sectorOffset(fatSectors[i])
    for (let j = 0; j < sectorSize / 4; j++) fat.push(u32(at + j * 4))
  }

  const chain = (start: number, table: number[]): number[] => {
    const sectors: number[] = []
    const seen = new Set<number>()
    for (let sector = start; sector !== endOfChain; sector = table[sector]) {
      if (sector >= table.length || seen.has(sector)) fail('broken sector chain')
      seen.add(sector)
      sectors.push(sector)
    }
    return sectors
  }
  const readChain = (start: number, size: number): Uint8Array => {
    if (size > file.length) fail('stream larger than the file')
    const out = new Uint8Array(size)
    let filled = 0
    for (const sector of chain(start, fat)) {
      if (filled >= size) break
      const at = sectorOffset(sector)
      const piece = file.subarray(at, Math.min(at + sectorSize, at + size - filled, file.length))
      out.set(piece, filled)
      filled += piece.length
    }
    if (filled < size) fail('stream shorter than its size')
    return out
  }

  const directory = readChain(u32(0x30), chain(u32(0x30), fat).length * sectorSize)
  const entries = directory.length / 128
  const entry = (index: number) => {
    if (index >= entries) fail(`directory entry ${index}`)
    const at = index * 128
    const bytes = new DataView(directory.buffer, at, 128)
    const nameLength = Math.min(bytes.getUint16(0x40, true), 64)
    let name = ''
    for (let i = 0; i + 2 < nameLength; i += 2) name += String.fromCharCode(bytes.getUint16(i, true))
    return {
      name,
      type: bytes.getUint8(0x42),
      left: bytes.getUint32(0x44, true),
      right: bytes.getUint32(0x48, true),
      child: bytes.getUint32(0x4c, true),
      start: bytes.getUint32(0x74, true),
      // Streams here are far below 4 GiB; a high word only shows damage.
      size: bytes.getUint32(0x7c, true) === 0 ? bytes.getUint32(0x78, true) : fail('stream size'),
    }
  }

  // The root's children form a tree of siblings; the workbook is one of them.
  const root = entry(0)
  let workbook: ReturnType<typeof entry> | undefined
  const pending = [root.child]
  const visited = new Set<number>()
  while (pending.length > 0) {
    const index = pending.pop()!
    if (index === noStream || visited.has(index)) continue
    visited.add(index)
    const candidate = entry(index)
    pending.push(candidate.left, candidate.right)
    const name = candidate.name.toLowerCase()
    if (candidate.type === 2 && (name === 'workbook' || (name === 'book' && !workbook))) workbook = candidate
  }
  if (!workbook) fail('no workbook stream')
  const name = workbook.name.toLowerCase() === 'workbook' ? 'Workbook' : 'Book'

  if (workbook.size >= miniStreamCutoff) return { name, stream: readChain(workbook.start, workbook.size) }

  // Small streams live in 64-byte pieces inside the root's mini stream.
  const miniStream = readChain(root.start, root.size)
  const miniFatBytes = readChain(u32(0x3c), chain(u32(0x3c), fat).length * sectorSize)
  const miniFat: number[] = []
  for (let i = 0; i + 4 <= miniFatBytes.length; i += 4) miniFat.push(new DataView(miniFatBytes.buffer).getUint32(i, true))
  const out = new Uint8Array(workbook.size)
  let filled = 0
  for (const sector of chain(workbook.start, miniFat)) {
    if (filled >= out.length) break
    const at = sector * miniSectorSize
    if (at >= miniStream.length) fail('mini sector beyond the mini stream')
    const piece = miniStream.subarray(at, Math.min(at + miniSectorSize, at + out.length - filled))
    out.set(piece, filled)
    filled += piece.length
  }
  if (filled < out.length) fail('stream shorter than its size')
  return { name, stream: out }
}
