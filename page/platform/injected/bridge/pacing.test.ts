import { afterEach, describe, expect, it, vi } from 'vitest'
import { createPacing } from './pacing'

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('the pacing of a long list', () => {
  it('where nothing draws frames, waits for none', async () => {
    const pacing = createPacing()
    expect(pacing.drawsFrames).toBe(false)
    await pacing.drawn()
    await pacing.nextTask()
  })

  it('waits for two frames, or 500 ms when none comes', async () => {
    vi.useFakeTimers()
    const frames: FrameRequestCallback[] = []
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback))
    const pacing = createPacing()
    expect(pacing.drawsFrames).toBe(true)
    let done = false
    void pacing.drawn().then(() => (done = true))
    frames.shift()!(0)
    await vi.advanceTimersByTimeAsync(0)
    expect(done).toBe(false)
    frames.shift()!(16)
    await vi.advanceTimersByTimeAsync(0)
    expect(done).toBe(true)

    done = false
    void pacing.drawn().then(() => (done = true))
    await vi.advanceTimersByTimeAsync(499)
    expect(done).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(done).toBe(true)
  })

  it("takes a task of its own from a message the window posts to itself, which its own listener takes first", async () => {
    const listeners: Array<(event: unknown) => void> = []
    const posted: unknown[] = []
    const fakeWindow = {
      addEventListener: (type: string, listener: (event: unknown) => void, capture: boolean) => {
        expect([type, capture]).toEqual(['message', true])
        listeners.push(listener)
      },
      postMessage: (data: unknown) => posted.push(data),
    }
    vi.stubGlobal('window', fakeWindow)
    const pacing = createPacing()
    const order: string[] = []
    const turns = [pacing.nextTask().then(() => order.push('first')), pacing.nextTask().then(() => order.push('second'))]
    expect(listeners).toHaveLength(1)
    expect(posted).toHaveLength(2)
    const deliver = (source: unknown, data: unknown) => {
      let stopped = false
      listeners[0]({ source, data, stopImmediatePropagation: () => (stopped = true) })
      return stopped
    }
    // Messages of others, or from another window, are left alone.
    expect(deliver(fakeWindow, 'another')).toBe(false)
    expect(deliver({}, posted[0])).toBe(false)
    expect(deliver(fakeWindow, posted[0])).toBe(true)
    expect(deliver(fakeWindow, posted[1])).toBe(true)
    await Promise.all(turns)
    expect(order).toEqual(['first', 'second'])
  })
})
