/**
 * Crash reporting behind a small interface: every error is written to the console with the
 * "[Crash]" prefix and, when the build names a reporting address (`VITE_CRASH_REPORT_URL`),
 * posted there as JSON. No outside service is built in.
 */
export type CrashLevel = 'error' | 'warning' | 'info';

export interface CrashReport {
  level: CrashLevel;
  message: string;
  stack?: string;
  context?: Record<string, unknown>;
  at: string;
  path: string;
}

let started = false;

function reportingAddress(): string {
  const value: unknown = import.meta.env.VITE_CRASH_REPORT_URL;
  return typeof value === 'string' ? value.trim() : '';
}

function send(report: CrashReport): void {
  const print = report.level === 'error' ? console.error : console.warn;
  print(`[Crash] ${report.message}`, report.context ?? '', report.stack ?? '');
  const address = reportingAddress();
  if (!address || typeof fetch !== 'function') return;
  // Reporting must never fail the page; a lost report is only lost.
  void fetch(address, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(report),
    keepalive: true,
  }).catch(() => undefined);
}

function build(
  level: CrashLevel,
  message: string,
  error?: unknown,
  context?: Record<string, unknown>,
): CrashReport {
  return {
    level,
    message,
    stack: error instanceof Error ? error.stack : undefined,
    context,
    at: new Date().toISOString(),
    path: typeof window !== 'undefined' ? window.location.pathname : '',
  };
}

export function reportError(error: unknown, context?: Record<string, unknown>): void {
  const message = error instanceof Error ? error.message : String(error);
  send(build('error', message, error, context));
}

export function reportWarning(message: string, context?: Record<string, unknown>): void {
  send(build('warning', message, undefined, context));
}

/** Reports every uncaught error and refused promise of the page. Idempotent. */
export function startCrashReporting(): void {
  if (started || typeof window === 'undefined') return;
  started = true;
  window.addEventListener('error', (event) =>
    reportError(event.error ?? event.message, { source: 'window' }),
  );
  window.addEventListener('unhandledrejection', (event) => reportError(event.reason, { source: 'promise' }));
}
