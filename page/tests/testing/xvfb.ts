// A private X display for the window tests; Xvfb picks a free number itself.
import { spawn, type ChildProcess } from 'node:child_process'

export interface VirtualDisplay {
  display: string
  stop(): Promise<void>
}

export function startXvfb(): Promise<VirtualDisplay> {
  return new Promise((resolve, reject) => {
    const server: ChildProcess = spawn(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', '1440x900x24', '-nolisten', 'tcp', '-noreset'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
    )
    let announced = ''
    let errors = ''
    server.stderr!.on('data', (chunk: Buffer) => (errors += chunk.toString()))
    server.stdio[3]!.on('data', (chunk: Buffer) => {
      announced += chunk.toString()
      if (!announced.includes('\n')) return
      resolve({
        display: `:${announced.trim()}`,
        async stop() {
          if (server.exitCode !== null) return
          const exited = new Promise((done) => server.once('exit', done))
          server.kill('SIGTERM')
          await exited
        },
      })
    })
    server.once('error', reject)
    server.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}: ${errors}`)))
  })
}
