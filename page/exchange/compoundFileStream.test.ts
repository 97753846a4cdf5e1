import { describe, expect, it } from 'vitest'
import { CFB } from '@e965/xlsx'
import { compoundFileWorkbookStream } from './compoundFileStream'
import { fixture } from './testing/fixtures'

function compoundFile(streams: Record<string, Uint8Array>): Uint8Array {
  const container = CFB.utils.cfb_new()
  for (const [name, content] of Object.entries(streams)) CFB.utils.cfb_add(container, `/${name}`, content)
  return new Uint8Array(CFB.write(container, { type: 'array' }))
}

const bytes = (length: number) => Uint8Array.from({ length }, (_, i) => (i * 7 + 3) & 0xff)

describe('compoundFileWorkbookStream', () => {
  it.each([
    ['in the mini stream', 300],
    ['in regular sectors', 9000],
  ])('takes a workbook stream stored %s', (_, length) => {
    const workbook = bytes(length)
    const file = compoundFile({ SummaryInformation: bytes(200), Workbook: workbook })
    expect(compoundFileWorkbookStream(file)).toEqual({ name: 'Workbook', stream: workbook })
  })

  it('takes an Excel 95 "Book" stream when there is no "Workbook"', () => {
    expect(compoundFileWorkbookStream(compoundFile({ Book: bytes(5000) }))).toEqual({ name: 'Book', stream: bytes(5000) })
  })

  it('reads the stream of a workbook saved by LibreOffice', () => {
    const { stream } = compoundFileWorkbookStream(fixture('roster-mixed.xls'))
    expect([...stream.subarray(0, 2)]).toEqual([0x09, 0x08]) // BIFF8 BOF record
  })

  it.each([
    ['no workbook stream', () => compoundFile({ WordDocument: bytes(5000) })],
    ['a sector chain that loops', () => {
      const file = compoundFile({ Workbook: bytes(9000) })
      const view = new DataView(file.buffer)
      const fatSector = view.getUint32(0x4c, true)
      const fatAt = (fatSector + 1) * 512
      // Point the last sector of every chain back at sector 1.
      for (let i = 0; i < 128; i++) if (view.getUint32(fatAt + i * 4, true) === 0xfffffffe) view.setUint32(fatAt + i * 4, 1, true)
      return file
    }],
    ['a file cut inside its sectors', () => compoundFile({ Workbook: bytes(9000) }).slice(0, 4000)],
  ])('fails on %s', (_, make) => {
    expect(() => compoundFileWorkbookStream(make())).toThrow(/damaged compound file/)
  })
})
