// The workbook code runs on its first use. In the page that first use waits
// one turn of the microtask queue; under the test runner it waits for the
// runner to load the modules. Loading them before a file's tests lets one
// flush settle a press that imports or exports, as it does in the page.
import { beforeAll } from 'vitest'
import { exchangeOnFirstUse } from '../exchangeOnFirstUse'

export function loadExchangeBeforeTests(): void {
  beforeAll(async () => {
    await exchangeOnFirstUse()
  })
}
