// Inflates the parts of a ZIP package (.xlsx) within fixed bounds, before the
// workbook reader sees any of it. A file of a few hundred kilobytes can
// inflate to gigabytes, or hold a million rows; reading that blocks the page
// for minutes and can take the web process down with the teacher's unsaved
// chart. The sizes in the central directory are checked first, and the
// inflation itself is counted, because a damaged or hostile file can declare
// sizes smaller than what its data inflates to. Each part's CRC-32 is checked
// as well: a damaged part can inflate without error to other values (every
// student's gender flipped), and nothing else would notice.
import CRC32 from 'crc-32'
import { Inflate, strFromU8 } from 'fflate'

/**
 * The inflated bytes of all parts together. A 70-student roster written by a
 * spreadsheet program inflates to well under 1 MB (sheet, shared strings,
 * styles, theme); this leaves room for pictures and heavy formatting while
 * keeping the reader's own copies (parts, the stored package it is handed,
 * its XML texts) to a few hundred megabytes at worst.
 */
export const maxInflatedBytes = 32 * 1024 * 1024

/**
 * Rows of one sheet (row elements of one part). A class holds at most 70
 * students and a teacher's sheet a few hundred rows; ten thousand is far
 * above any roster, and far below where reading the sheet takes seconds.
 */
export const maxSheetRows = 10_000

/**
 * Cells of one sheet: twenty columns for each of those rows. The reader
 * spends about 200 bytes and a microsecond or more on every cell, so ten
 * thousand rows of a hundred cells would take seconds and hundreds of MB.
 */
export const maxSheetCells = 200_000

/**
 * Characters (UTF-16 code units) of one cell, Excel's own cap. The reader
 * builds several copies of every text it reads: one cell of 31 million
 * characters in a 31 KB file costs it seconds and more than a gigabyte.
 */
export const maxCellCharacters = 32_767

/** The last row and column (XFD) a sheet may have, counted from 1. */
export const lastSheetRow = 1_048_576
export const lastSheetColumn = 16_384

// Compressed bytes handed to the inflater at a time: deflate expands at most
// about 1032 times, so one step never makes more than about 4 MB.
const inflateStep = 4 * 1024
const deflateMaxRatio = 1032

const signatures = {
  endOfDirectory: 0x06054b50,
  zip64Locator: 0x07064b50,
  zip64EndOfDirectory: 0x06064b50,
  directoryEntry: 0x02014b50,
  localHeader: 0x04034b50,
} as const

function fail(reason: string): never {
  throw new Error(`workbook package refused: ${reason}`)
}

interface DirectoryEntry {
  name: string
  method: number
  crc: number
  compressedSize: number
  size: number
  localOffset: number
}

function reader(bytes: Uint8Array) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  const inside = (at: number, length: number) => {
    if (at < 0 || at + length > bytes.length) fail('a record runs past the end of the file')
  }
  return {
    u16: (at: number) => (inside(at, 2), view.getUint16(at, true)),
    u32: (at: number) => (inside(at, 4), view.getUint32(at, true)),
    u64: (at: number) => {
      inside(at, 8)
      const value = view.getUint32(at, true) + view.getUint32(at + 4, true) * 2 ** 32
      if (!Number.isSafeInteger(value)) fail('a 64-bit field out of range')
      return value
    },
  }
}

/** The central directory: the package's own list of its parts and their sizes. */
function centralDirectory(bytes: Uint8Array): DirectoryEntry[] {
  const { u16, u32, u64 } = reader(bytes)
  // The end record sits in the last 22 bytes plus a comment of at most 65535.
  let end = bytes.length - 22
  const lowest = Math.max(0, bytes.length - 22 - 0xffff)
  while (end >= lowest && u32(end) !== signatures.endOfDirectory) end--
  if (end < lowest) fail('no end of central directory')

  let count = u16(end + 10)
  let offset = u32(end + 16)
  if (end >= 20 && u32(end - 20) === signatures.zip64Locator) {
    const zip64End = u64(end - 12)
    if (u32(zip64End) !== signatures.zip64EndOfDirectory) fail('zip64 locator names no end record')
    count = u64(zip64End + 32)
    offset = u64(zip64End + 48)
  }
  // Each entry takes at least 46 bytes: a count beyond that is damage.
  if (count * 46 > bytes.length) fail('more entries than the file can hold')

  const entries: DirectoryEntry[] = []
  for (let i = 0; i < count; i++) {
    if (u32(offset) !== signatures.directoryEntry) fail('damaged central directory')
    const flags = u16(offset + 8)
    if (flags & 1) fail('encrypted part')
    const nameLength = u16(offset + 28)
    const extraLength = u16(offset + 30)
    const commentLength = u16(offset + 32)
    const nameAt = offset + 46
    if (nameAt + nameLength + extraLength > bytes.length) fail('entry runs past the end of the file')
    const name = strFromU8(bytes.subarray(nameAt, nameAt + nameLength), !(flags & 0x800))
    let compressedSize = u32(offset + 20)
    let size = u32(offset + 24)
    let localOffset = u32(offset + 42)
    // Fields at their 32-bit maximum are given again, in this order, in the zip64 extra field.
    for (let at = nameAt + nameLength; at + 4 <= nameAt + nameLength + extraLength; ) {
      const id = u16(at)
      const length = u16(at + 2)
      if (id === 0x0001) {
        let field = at + 4
        if (size === 0xffffffff) {
          size = u64(field)
          field += 8
        }
        if (compressedSize === 0xffffffff) {
          compressedSize = u64(field)
          field += 8
        }
        if (localOffset === 0xffffffff) localOffset = u64(field)
      }
      at += 4 + length
    }
    entries.push({ name, method: u16(offset + 10), crc: u32(offset + 16), compressedSize, size, localOffset })
    offset = nameAt + nameLength + extraLength + commentLength
  }
  return entries
}

function compressedData(bytes: Uint8Array, entry: DirectoryEntry): Uint8Array {
  const { u16, u32 } = reader(bytes)
  const at = entry.localOffset
  if (u32(at) !== signatures.localHeader) fail(`no local header for ${entry.name}`)
  const start = at + 30 + u16(at + 26) + u16(at + 28)
  if (start + entry.compressedSize > bytes.length) fail(`${entry.name} runs past the end of the file`)
  return bytes.subarray(start, start + entry.compressedSize)
}

const encoded = (name: string) => [...new TextEncoder().encode(name)]
const lessThan = 0x3c
const greaterThan = 0x3e
const slash = 0x2f
const colon = 0x3a
const ampersand = 0x26
const semicolon = 0x3b
const closeBracket = 0x5d
const underscore = 0x5f
const isHexByte = (byte: number) => (byte >= 0x30 && byte <= 0x39) || (byte >= 0x41 && byte <= 0x46) || (byte >= 0x61 && byte <= 0x66)
/** Whether the seven bytes at `at` are an escaped character, "_x" four hex digits "_". */
const isEscape = (text: Uint8Array, at: number) =>
  text[at] === underscore && (text[at + 1] === 0x78 || text[at + 1] === 0x58) && [2, 3, 4, 5].every((i) => isHexByte(text[at + i]))
const cdataStart = encoded('<![CDATA[')
const isNameByte = (byte: number) =>
  (byte >= 0x61 && byte <= 0x7a) ||
  (byte >= 0x41 && byte <= 0x5a) ||
  (byte >= 0x30 && byte <= 0x39) ||
  byte === 0x5f ||
  byte === 0x2d ||
  byte === 0x2e
const isEntityByte = (byte: number) => isNameByte(byte) || byte === 0x23
// UTF-16 code units a byte of UTF-8 adds: continuation bytes none, the start of a four-byte sequence a surrogate pair.
const codeUnits = (byte: number) => ((byte & 0xc0) === 0x80 ? 0 : byte >= 0xf0 ? 2 : 1)
const endsTagName = (byte: number) =>
  byte === 0x20 || byte === 0x3e || byte === 0x2f || byte === 0x09 || byte === 0x0a || byte === 0x0d

/**
 * The elements the scan looks at: rows, cells, and the texts that hold one
 * cell's value (a shared or inline string, a value, a formula).
 */
type TagKind = 'row' | 'cell' | 'text' | 'value'
type Tag = { kind: TagKind | 'other'; closing: boolean }
const code = (char: string) => char.charCodeAt(0)

/** The kind of the element named by the `length` bytes at `name`: "row", "c", "si" or "is", "v" or "f". */
function kindOf(text: Uint8Array, name: number, length: number): Tag['kind'] {
  const first = text[name]
  const second = text[name + 1]
  switch (length) {
    case 1:
      return first === code('c') ? 'cell' : first === code('v') || first === code('f') ? 'value' : 'other'
    case 2:
      return (first === code('s') && second === code('i')) || (first === code('i') && second === code('s')) ? 'text' : 'other'
    case 3:
      return first === code('r') && second === code('o') && text[name + 2] === code('w') ? 'row' : 'other'
    default:
      return 'other'
  }
}

/** Whether the bytes at `open` start (or, cut off at `end`, may start) a CDATA section. */
function startsCdata(text: Uint8Array, open: number, end: number): boolean {
  for (let i = 1; i < cdataStart.length && open + i < end; i++) if (text[open + i] !== cdataStart[i]) return false
  return true
}

function tagAt(text: Uint8Array, open: number, end: number): Tag | 'cut' {
  let name = open + 1
  const closing = name < end && text[name] === slash
  if (closing) name++
  let nameEnd = name
  while (nameEnd < end && isNameByte(text[nameEnd])) nameEnd++
  if (nameEnd < end && text[nameEnd] === colon && nameEnd > name) {
    name = nameEnd + 1
    nameEnd = name
    while (nameEnd < end && isNameByte(text[nameEnd])) nameEnd++
  }
  if (nameEnd === end) return 'cut'
  return { kind: endsTagName(text[nameEnd]) ? kindOf(text, name, nameEnd - name) : 'other', closing }
}

/**
 * Scans an XML part as its text arrives, with or without namespace prefixes
 * (`<row`, `<x:row`): counts the start tags of rows and cells, and the
 * characters of each cell's text as the reader will decode them (an entity
 * is one character, a four-byte UTF-8 sequence two; a CDATA section, which
 * the reader takes as text, as it stands). A tag cut off at the end of what
 * has arrived is looked at again with the next bytes.
 */
class PartScanner {
  private rows = 0
  private cells = 0
  private at = 0
  private inTag = false
  private inCell = false
  private inCdata = false
  /** The last ">" found, and how far the search for it has looked. */
  private close = -1
  private searchedTo = 0
  /** Closing brackets just before, in a CDATA section. */
  private brackets = 0
  private characters = 0
  /** Where the text being counted began: after the last tag's ">". */
  private textStart = 0
  /** Bytes after an "&" that may still end in ";", or -1 outside an entity. */
  private entity = -1

  constructor(private readonly name: string) {}

  /** Looks at the bytes before `end`; `final` when no more will come. */
  feed(text: Uint8Array, end: number, final: boolean): void {
    const arrived = text.subarray(0, end)
    let at = this.at
    while (at < end) {
      if (this.inCdata) {
        at = this.countCdata(arrived, at, end)
        continue
      }
      const found = arrived.indexOf(lessThan, at)
      const open = found < 0 ? end : found
      if (this.inTag) {
        // Every "<" is looked at, even one before the tag's ">": the reader's
        // own patterns find cells there too, so none may pass uncounted.
        const close = this.closeFrom(arrived, at)
        if (close < 0 && open === end) break
        this.inTag = false
        at = close >= 0 && close < open ? close + 1 : open
        this.textStart = at
        continue
      }
      if (this.inCell) this.countText(arrived, at, open)
      if (open === end) break
      if (this.inCell && startsCdata(arrived, open, end)) {
        if (open + cdataStart.length > end) {
          if (final) break
          this.at = open
          return
        }
        this.endEntity()
        this.inCdata = true
        at = open + cdataStart.length
        continue
      }
      const tag = tagAt(arrived, open, end)
      if (tag === 'cut') {
        if (final) break
        this.at = open
        return
      }
      this.endEntity()
      this.onTag(tag)
      // Markup is no text: inside a cell the count goes on after the tag's ">".
      this.inTag = this.inCell
      at = open + 1
    }
    this.at = end
  }

  /**
   * The first ">" at or after `at`, or -1 while none has arrived. The last
   * one found is kept, so that many "<" before one ">" cost one search.
   */
  private closeFrom(text: Uint8Array, at: number): number {
    if (this.close < at) {
      const found = text.indexOf(greaterThan, Math.max(at, this.searchedTo))
      this.close = found
      this.searchedTo = found < 0 ? text.length : found
    }
    return this.close
  }

  private onTag({ kind, closing }: Tag): void {
    if (kind === 'row') {
      if (!closing && ++this.rows > maxSheetRows) fail(`${this.name} holds more than ${maxSheetRows} rows`)
      this.inCell = false
    } else if (kind === 'cell' || kind === 'text') {
      if (kind === 'cell' && !closing && ++this.cells > maxSheetCells) {
        fail(`${this.name} holds more than ${maxSheetCells} cells`)
      }
      this.inCell = !closing
      this.characters = 0
    } else if (kind === 'value' && !closing) this.characters = 0
  }

  private countText(text: Uint8Array, from: number, to: number): void {
    // Kept in locals through the loop: it runs once for every byte of a cell's text.
    let { characters, entity } = this
    for (let i = from; i < to; i++) {
      const byte = text[i]
      if (entity >= 0) {
        if (byte === semicolon) {
          entity = -1
          continue
        }
        if (isEntityByte(byte)) {
          entity++
          continue
        }
        // An "&" that started no entity: the bytes after it were plain text.
        characters += entity
        entity = -1
      }
      if (byte === ampersand) entity = 0
      characters += codeUnits(byte)
      // "_x000D_" and the like: the reader decodes an escape of seven bytes to one character.
      if (byte === underscore && i - 6 >= this.textStart && isEscape(text, i - 6)) characters -= 6
    }
    this.characters = characters
    this.entity = entity
    this.checkCharacters()
  }

  /** Counts a CDATA section's text up to its "]]>"; gives where the scan goes on. */
  private countCdata(text: Uint8Array, from: number, end: number): number {
    for (let i = from; i < end; i++) {
      const byte = text[i]
      if (byte === greaterThan && this.brackets >= 2) {
        this.characters -= 2
        this.checkCharacters()
        this.inCdata = false
        this.brackets = 0
        return i + 1
      }
      this.brackets = byte === closeBracket ? this.brackets + 1 : 0
      this.characters += codeUnits(byte)
    }
    this.checkCharacters()
    return end
  }

  private checkCharacters(): void {
    if (this.characters > maxCellCharacters) fail(`${this.name} holds a cell of more than ${maxCellCharacters} characters`)
  }

  /** An "&" that did not start an entity: the bytes after it were plain text. */
  private endEntity(): void {
    if (this.entity > 0) this.characters += this.entity
    this.entity = -1
  }
}

/** Fails unless the part's bytes carry the CRC-32 its directory entry names. */
function checkCrc(entry: DirectoryEntry, crc: number): void {
  if (crc >>> 0 !== entry.crc) fail(`${entry.name} fails its CRC-32 check`)
}

/** Inflates a part, stopping as soon as it yields more than its declared size, or too many rows, cells or characters. */
function inflatePart(data: Uint8Array, entry: DirectoryEntry, scanner: PartScanner | undefined): Uint8Array {
  const out = new Uint8Array(entry.size)
  let filled = 0
  let crc = 0
  const inflater = new Inflate((chunk, final) => {
    if (filled + chunk.length > out.length) fail(`${entry.name} inflates beyond its declared ${entry.size} bytes`)
    out.set(chunk, filled)
    filled += chunk.length
    crc = CRC32.buf(chunk, crc)
    scanner?.feed(out, filled, final)
  })
  for (let at = 0; at < data.length; at += inflateStep) {
    const end = Math.min(at + inflateStep, data.length)
    inflater.push(data.subarray(at, end), end === data.length)
  }
  if (data.length === 0) inflater.push(new Uint8Array(0), true)
  checkCrc(entry, crc)
  return filled === out.length ? out : out.subarray(0, filled)
}

// Parts by which the reader takes a package for an OpenDocument or a Numbers
// file rather than an Excel workbook. It repeats an OpenDocument cell as
// often as the cell says, without bound (one cell repeated a hundred million
// times blocks it for minutes), and the import offers neither kind.
const otherSpreadsheetParts = new Set(['meta-inf/manifest.xml', 'objectdata.xml', 'index/document.iwa'])

/**
 * The package's parts by name, inflated, once the package has passed every
 * bound: declared and actual inflated bytes, each part's CRC-32, and rows,
 * cells and characters of a cell per XML part. Any other damage of the
 * container ends in an error as well.
 */
export function boundedPackageParts(bytes: Uint8Array): Record<string, Uint8Array> {
  const entries = centralDirectory(bytes)
  if (entries.some(({ name }) => otherSpreadsheetParts.has(name.replace(/^\/+/, '').toLowerCase()))) {
    fail('an OpenDocument or Numbers package, not an Excel workbook')
  }
  let declared = 0
  for (const entry of entries) {
    if (entry.method !== 0 && entry.method !== 8) fail(`compression method ${entry.method}`)
    if (entry.method === 8 && entry.size > entry.compressedSize * deflateMaxRatio) {
      fail(`${entry.name} declares an impossible size`)
    }
    if (entry.method === 0 && entry.size !== entry.compressedSize) fail(`stored ${entry.name} with two sizes`)
    declared += entry.size
    if (declared > maxInflatedBytes) fail(`the parts inflate to more than ${maxInflatedBytes} bytes`)
  }
  const parts: Record<string, Uint8Array> = {}
  for (const entry of entries) {
    const data = compressedData(bytes, entry)
    const scanner = /\.xml$/i.test(entry.name) ? new PartScanner(entry.name) : undefined
    if (entry.method === 8) parts[entry.name] = inflatePart(data, entry, scanner)
    else {
      checkCrc(entry, CRC32.buf(data))
      scanner?.feed(data, data.length, true)
      parts[entry.name] = data.slice()
    }
  }
  return parts
}
