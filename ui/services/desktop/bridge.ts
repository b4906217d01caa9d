/**
 * The page's side of the desktop host's command bridge. The host injects its bridge object
 * into every page under two global names; everything here goes through `invoke`.
 */

export interface HostChannel<T> {
  readonly id: number;
  onmessage: (message: T) => void;
  toJSON(): string;
}

interface HostBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  Channel?: new <T>(onmessage?: (message: T) => void) => HostChannel<T>;
}

export function hostBridge(): HostBridge | null {
  if (typeof window === 'undefined') return null;
  const scope = window as unknown as Record<string, unknown>;
  const bridge = (scope.__DOJOVA_INTERNALS__ ?? scope.__DOJOVA__) as Partial<HostBridge> | undefined;
  return bridge && typeof bridge.invoke === 'function' ? (bridge as HostBridge) : null;
}

/** Calls one host command; rejects with the host's error text, or when there is no host. */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) throw new Error(`${command} needs the desktop host`);
  return (await bridge.invoke(command, args)) as T;
}

/** A channel the host streams messages over, delivered in order by the host's page script. */
export function openChannel<T>(onmessage: (message: T) => void): HostChannel<T> | null {
  const bridge = hostBridge();
  if (!bridge?.Channel) return null;
  return new bridge.Channel<T>(onmessage);
}
