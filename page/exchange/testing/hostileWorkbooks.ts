// Small workbooks that inflate to far more than they weigh, made on the fly
// (none is checked in): a sheet that inflates to hundreds of megabytes, a
// million equal rows, many parts of 99 MB each, a million small rows, and
// the same kinds with sizes that lie, or under the byte bound but past the
// row or cell bound; and small ones that are damaged within: a cell far
// out, a cell of millions of characters, a part whose checksum fails, an
// OpenDocument cell that says it repeats a hundred million times.
// Repeated content is deflated once and its compressed form repeated, so
// making one never holds the inflated text.
import { constants, crc32, deflateRawSync } from 'node:zlib'

const syncFlush = { finishFlush: constants.Z_SYNC_FLUSH }
// A final, empty block of fixed codes: closes a stream of flushed pieces.
const finalBlock = Uint8Array.from([0x03, 0x00])

/** A raw deflate stream that inflates to the pieces in order, each repeated its count of times. */
function deflatedRuns(runs: Array<[text: string, times: number]>): { data: Uint8Array; size: number; crc: number } {
  const pieces: Uint8Array[] = []
  let size = 0
  let crc = 0
  for (const [text, times] of runs) {
    const plain = Buffer.from(text)
    const piece = deflateRawSync(plain, syncFlush)
    for (let i = 0; i < times; i++) {
      pieces.push(piece)
      crc = crc32(plain, crc)
    }
    size += plain.length * times
  }
  pieces.push(finalBlock)
  return { data: Buffer.concat(pieces), size, crc }
}

interface PackagePart {
  name: string
  data: Uint8Array
  /** The inflated size the directory declares. */
  size: number
  method: 0 | 8
  /** The CRC-32 the directory declares. */
  crc: number
}

function stored(name: string, text: string): PackagePart {
  const data = Buffer.from(text)
  return { name, data, size: data.length, method: 0, crc: crc32(data) }
}

function deflated(name: string, runs: Array<[string, number]>): PackagePart {
  return { name, method: 8, ...deflatedRuns(runs) }
}

/** A ZIP package written by hand, so that its declared sizes can be anything. */
function zipOf(parts: PackagePart[]): Uint8Array {
  const chunks: Buffer[] = []
  const directory: Buffer[] = []
  let offset = 0
  for (const part of parts) {
    const name = Buffer.from(part.name)
    const local = Buffer.alloc(30)
    local.writeUInt32LE(0x04034b50, 0)
    local.writeUInt16LE(20, 4)
    local.writeUInt16LE(0x800, 6)
    local.writeUInt16LE(part.method, 8)
    local.writeUInt32LE(part.crc, 14)
    local.writeUInt32LE(part.data.length, 18)
    local.writeUInt32LE(part.size, 22)
    local.writeUInt16LE(name.length, 26)
    const entry = Buffer.alloc(46)
    entry.writeUInt32LE(0x02014b50, 0)
    entry.writeUInt16LE(20, 4)
    entry.writeUInt16LE(20, 6)
    entry.writeUInt16LE(0x800, 8)
    entry.writeUInt16LE(part.method, 10)
    entry.writeUInt32LE(part.crc, 16)
    entry.writeUInt32LE(part.data.length, 20)
    entry.writeUInt32LE(part.size, 24)
    entry.writeUInt16LE(name.length, 28)
    entry.writeUInt32LE(offset, 42)
    chunks.push(local, name, Buffer.from(part.data))
    directory.push(entry, name)
    offset += 30 + name.length + part.data.length
  }
  const directoryBytes = Buffer.concat(directory)
  const end = Buffer.alloc(22)
  end.writeUInt32LE(0x06054b50, 0)
  end.writeUInt16LE(parts.length, 8)
  end.writeUInt16LE(parts.length, 10)
  end.writeUInt32LE(directoryBytes.length, 12)
  end.writeUInt32LE(offset, 16)
  return new Uint8Array(Buffer.concat([...chunks, directoryBytes, end]))
}

const sheetNamespace = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
const relationNamespace = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
const packageRelations = 'http://schemas.openxmlformats.org/package/2006/relationships'

/** The parts every workbook here shares: one sheet, "xl/worksheets/sheet1.xml", and the shared strings where asked. */
function workbookParts(sharedStrings = false): PackagePart[] {
  return [
    stored(
      '[Content_Types].xml',
      '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
        '<Default Extension="xml" ContentType="application/xml"/>' +
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' +
        (sharedStrings
          ? '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
          : '') +
        '</Types>',
    ),
    stored(
      '_rels/.rels',
      `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="${packageRelations}">` +
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>' +
        '</Relationships>',
    ),
    stored(
      'xl/workbook.xml',
      `<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="${sheetNamespace}" xmlns:r="${relationNamespace}">` +
        '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>',
    ),
    stored(
      'xl/_rels/workbook.xml.rels',
      `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="${packageRelations}">` +
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>' +
        (sharedStrings
          ? '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
          : '') +
        '</Relationships>',
    ),
  ]
}

const cell = (text: string) => `<c t="inlineStr"><is><t>${text}</t></is></c>`
const headerRow = `<row>${['学号', '姓名', '性别'].map(cell).join('')}</row>`
const sheetStart = `<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="${sheetNamespace}"><sheetData>${headerRow}`
const sheetEnd = '</sheetData></worksheet>'
const sharedStringsStart = `<?xml version="1.0" encoding="UTF-8"?><sst xmlns="${sheetNamespace}">`
const sharedStringsEnd = '</sst>'

/** The sheet part: its header, the runs in order, and its end; declared with its real size unless told otherwise. */
function sheetPart(runs: Array<[string, number]>, declared?: (actual: number) => number): PackagePart {
  const part = deflated('xl/worksheets/sheet1.xml', [[sheetStart, 1], ...runs, [sheetEnd, 1]])
  return declared ? { ...part, size: declared(part.size) } : part
}

function sheetOfRuns(runs: Array<[string, number]>, declared?: (actual: number) => number): Uint8Array {
  return zipOf([...workbookParts(), sheetPart(runs, declared)])
}

/** A sheet whose rows refer to the shared strings, which are made of the runs in order. */
function sharedStringsOfRuns(rows: string, runs: Array<[string, number]>): Uint8Array {
  const strings = deflated('xl/sharedStrings.xml', [[sharedStringsStart, 1], ...runs, [sharedStringsEnd, 1]])
  return zipOf([...workbookParts(true), sheetPart([[rows, 1]]), strings])
}

const megabyte = 1024 * 1024
const blanks = ' '.repeat(megabyte)
const equalRow = `<row>${[cell('20240101'), cell('张三'), cell('男')].join('')}</row>`

/** Rows of one number cell each, all different: deflated as one text. */
function smallRows(count: number): Uint8Array {
  const rows: string[] = []
  for (let r = 2; r < count + 2; r++) rows.push(`<row><c><v>${r}</v></c></row>`)
  return sheetOfRuns([[rows.join(''), 1]])
}

function manyParts(count: number, partMegabytes: number): Uint8Array {
  const part = deflated('', [[blanks, partMegabytes]])
  const extra = Array.from({ length: count }, (_, i): PackagePart => ({ ...part, name: `xl/media/part${i + 1}.xml` }))
  return zipOf([...workbookParts(), sheetPart([[equalRow, 1]]), ...extra])
}

/** Rows of one student repeated: a thousand rows deflated once, repeated. */
const equalRows = (thousands: number): [string, number] => [equalRow.repeat(1000), thousands]

/**
 * A sheet of the header and `count` rows of one student, its rows written
 * with the namespace prefix `x:` where asked (as some writers do).
 */
export function equalRowsWorkbook(count: number, prefixed = false): Uint8Array {
  const row = prefixed ? equalRow.replaceAll('<row>', '<x:row>').replaceAll('</row>', '</x:row>') : equalRow
  return sheetOfRuns([[row, count]])
}

/**
 * A roster of the header 学号, 姓名, 性别 and these rows, each cell
 * given as the XML inside its string item (e.g. "<t>张三</t>", or runs of
 * rich text), written as shared strings or as inline strings.
 */
export function rosterOfStringItems(rows: string[][], shared: boolean): Uint8Array {
  if (!shared) {
    const xml = rows.map((cells) => `<row>${cells.map((item) => `<c t="inlineStr"><is>${item}</is></c>`).join('')}</row>`)
    return sheetOfRuns([[xml.join(''), 1]])
  }
  const items: string[] = []
  const xml = rows.map((cells) => `<row>${cells.map((item) => `<c t="s"><v>${items.push(item) - 1}</v></c>`).join('')}</row>`)
  return sharedStringsOfRuns(xml.join(''), [[items.map((item) => `<si>${item}</si>`).join(''), 1]])
}

/** The workbook with its sheet part damaged (every 男 made 女) behind the CRC-32 of the sound part. */
function genderFlippedBehindCrc(method: 0 | 8): Uint8Array {
  const sound = `${sheetStart}${equalRow.repeat(40)}${sheetEnd}`
  const damaged = sound.replaceAll('男', '女')
  const name = 'xl/worksheets/sheet1.xml'
  const part = method === 0 ? stored(name, damaged) : deflated(name, [[damaged, 1]])
  return zipOf([...workbookParts(), { ...part, crc: crc32(Buffer.from(sound)) }])
}

/** An OpenDocument spreadsheet of one row: the header and one cell that says it repeats `times` times. */
export function repeatedCellSpreadsheet(times: number): Uint8Array {
  const office = 'urn:oasis:names:tc:opendocument:xmlns'
  const cells = ['学号', '姓名', '性别'].map((text) => `<table:table-cell office:value-type="string"><text:p>${text}</text:p></table:table-cell>`)
  const repeated = `<table:table-cell table:number-columns-repeated="${times}" office:value-type="string"><text:p>男</text:p></table:table-cell>`
  return zipOf([
    stored('mimetype', 'application/vnd.oasis.opendocument.spreadsheet'),
    stored(
      'META-INF/manifest.xml',
      `<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="${office}:manifest:1.0">` +
        '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>' +
        '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>',
    ),
    stored('styles.xml', `<?xml version="1.0" encoding="UTF-8"?><office:document-styles xmlns:office="${office}:office:1.0"/>`),
    stored(
      'content.xml',
      `<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="${office}:office:1.0" ` +
        `xmlns:table="${office}:table:1.0" xmlns:text="${office}:text:1.0" office:version="1.2"><office:body><office:spreadsheet>` +
        `<table:table table:name="Sheet1"><table:table-row>${cells.join('')}</table:table-row>` +
        `<table:table-row>${repeated}</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>`,
    ),
  ])
}

export interface HostileWorkbook {
  name: string
  make: () => Uint8Array
}

/**
 * The files a teacher's page must answer quickly, each refused as a file the
 * reader cannot take, and the variants that reach each bound.
 */
export const hostileWorkbooks: HostileWorkbook[] = [
  { name: 'zip-bomb sheet (300 MB of blanks)', make: () => sheetOfRuns([[equalRow, 1], [blanks, 300]]) },
  {
    name: 'zip-bomb sheet declaring 1 KB',
    make: () => sheetOfRuns([[equalRow, 1], [blanks, 300]], () => 1024),
  },
  { name: 'a million equal rows', make: () => sheetOfRuns([equalRows(1000)]) },
  { name: '20,000 equal rows (under the byte bound)', make: () => sheetOfRuns([equalRows(20)]) },
  { name: '45 parts of 99 MB', make: () => manyParts(45, 99) },
  {
    name: '9,999 rows of 140 cells (under the row and byte bounds)',
    make: () => sheetOfRuns([[`<row>${'<c><v>1</v></c>'.repeat(140)}</row>`, 9_999]]),
  },
  { name: 'a million small rows', make: () => smallRows(1_000_000) },
  { name: 'one cell at column FXSHRXW', make: () => sheetOfRuns([[`<row r="2"><c r="FXSHRXW2"><v>1</v></c></row>`, 1]]) },
  { name: 'one cell at row 99,999,999', make: () => sheetOfRuns([[`<row r="99999999"><c r="A99999999"><v>1</v></c></row>`, 1]]) },
  {
    name: 'a 学号 of 31 million characters (shared string)',
    make: () =>
      sharedStringsOfRuns(`<row><c t="s"><v>0</v></c>${cell('张三')}${cell('男')}</row>`, [
        ['<si><t>', 1],
        ['1'.repeat(1_000_000), 31],
        ['</t></si>', 1],
      ]),
  },
  {
    name: 'a 姓名 of 6 million "&amp;" (inline string)',
    make: () => sheetOfRuns([[`<row>${cell('1')}<c t="inlineStr"><is><t>`, 1], ['&amp;'.repeat(100_000), 60], [`</t></is></c>${cell('男')}</row>`, 1]]),
  },
  { name: 'a deflated sheet that fails its CRC-32 (every 男 made 女)', make: () => genderFlippedBehindCrc(8) },
  { name: 'a stored sheet that fails its CRC-32 (every 男 made 女)', make: () => genderFlippedBehindCrc(0) },
  { name: 'an OpenDocument cell repeated 100 million times', make: () => repeatedCellSpreadsheet(100_000_000) },
]
