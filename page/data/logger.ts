// The page's log: one console line per call, "[UTC time] [level] message",
// with the context (when given) as the console call's second value.

export type LogLevel = 'debug' | 'info' | 'warn' | 'error'
type LogContext = Record<string, unknown>

const consoleSinks: Record<LogLevel, (...values: unknown[]) => void> = {
  debug: (...values) => console.debug(...values),
  info: (...values) => console.info(...values),
  warn: (...values) => console.warn(...values),
  error: (...values) => console.error(...values),
}

function writeLog(level: LogLevel, message: string, context?: LogContext): void {
  const line = `[${new Date().toISOString()}] [${level}] ${message}`
  if (context === undefined) consoleSinks[level](line)
  else consoleSinks[level](line, context)
}

function failureContext(failure: unknown, context?: LogContext): LogContext {
  if (failure instanceof Error) {
    return { errorMessage: failure.message, stack: failure.stack, ...context }
  }
  return { error: failure, ...context }
}

export const logger = {
  debug: (message: string, context?: LogContext) => writeLog('debug', message, context),
  info: (message: string, context?: LogContext) => writeLog('info', message, context),
  warn: (message: string, context?: LogContext) => writeLog('warn', message, context),
  error: (message: string, failure: unknown, context?: LogContext) =>
    writeLog('error', message, failureContext(failure, context)),
}
