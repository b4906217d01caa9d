import { getApiBaseUrl } from '@/constants/environment';
import type { AttendanceEvent, ScanCountUpdate } from '@/services/attendanceTypes';

export type AttendanceListener = (event: AttendanceEvent) => void;

export const SCAN_COUNT_EVENT = 'qr_scan_count_updated';
export const CONNECTED_EVENT = 'connected';

export const RECONNECT_BASE_MS = 1000;
export const RECONNECT_MAX_MS = 30_000;
export const MAX_RECONNECTIONS = 5;

const OPEN = 1;
const CONNECTING = 0;

/** The part of a browser WebSocket the channel uses, so tests can hand in their own. */
export interface ChannelSocket {
  readonly readyState: number;
  onopen: ((event: unknown) => void) | null;
  onclose: ((event: unknown) => void) | null;
  onerror: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  close(code?: number, reason?: string): void;
}

export type SocketFactory = (url: string, protocols?: string[]) => ChannelSocket;

export interface ChannelOptions {
  baseUrl?: () => string;
  createSocket?: SocketFactory;
  now?: () => Date;
}

const browserSocket: SocketFactory = (url, protocols) =>
  new WebSocket(url, protocols) as unknown as ChannelSocket;

function numberOr0(value: unknown): number {
  const number = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(number) ? number : 0;
}

function scanCountOf(data: unknown): ScanCountUpdate {
  const fields = data && typeof data === 'object' ? (data as Record<string, unknown>) : {};
  return {
    classId: numberOr0(fields.classId),
    tokenId: numberOr0(fields.tokenId),
    usageCount: numberOr0(fields.usageCount),
    lastScanAt: typeof fields.lastScanAt === 'string' ? fields.lastScanAt : '',
  };
}

/** The reconnection delay after `attempts` reconnections already scheduled since the last opening. */
export function reconnectDelay(attempts: number): number {
  return Math.min(RECONNECT_BASE_MS * 2 ** attempts, RECONNECT_MAX_MS);
}

/**
 * The live attendance channel of one class. One object serves the whole application: a second
 * display for another class takes the connection over. It is idle until someone subscribes.
 */
export class AttendanceChannel {
  private readonly baseUrl: () => string;
  private readonly createSocket: SocketFactory;
  private readonly now: () => Date;
  private readonly listeners = new Set<AttendanceListener>();
  private token: string | null = null;
  private socket: ChannelSocket | null = null;
  private classId: number | null = null;
  private attempts = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(options: ChannelOptions = {}) {
    this.baseUrl = options.baseUrl ?? getApiBaseUrl;
    this.createSocket = options.createSocket ?? browserSocket;
    this.now = options.now ?? (() => new Date());
  }

  setToken(accessToken: string | null): void {
    this.token = accessToken;
  }

  connect(classId: number): void {
    if (this.classId === classId && (this.isOpenOrOpening() || this.timer !== null)) return;
    if (this.classId !== null && this.classId !== classId) this.disconnect();
    this.classId = classId;
    // Asked again after giving up: the delays start over from the base.
    this.attempts = 0;
    this.open();
  }

  subscribe(listener: AttendanceListener): () => void {
    this.listeners.add(listener);
    return () => {
      if (!this.listeners.delete(listener)) return;
      if (this.listeners.size === 0) this.disconnect();
    };
  }

  disconnect(): void {
    this.cancelReconnection();
    const socket = this.socket;
    this.socket = null;
    this.classId = null;
    this.attempts = 0;
    if (socket) {
      socket.onopen = socket.onclose = socket.onerror = socket.onmessage = null;
      try {
        socket.close(1000, 'Client disconnect');
      } catch {
        // Already closed: nothing left to release.
      }
    }
  }

  isConnected(classId?: number): boolean {
    const open = this.socket !== null && this.socket.readyState === OPEN;
    return open && (classId === undefined || classId === this.classId);
  }

  getCurrentClassId(): number | null {
    return this.classId;
  }

  /** The address: the service's base address with "http" turned into "ws" (https gives wss). */
  addressOf(classId: number): string {
    return `${this.baseUrl().replace(/^http/, 'ws')}/api/classes/${classId}/attendance/ws`;
  }

  private isOpenOrOpening(): boolean {
    const state = this.socket?.readyState;
    return state === OPEN || state === CONNECTING;
  }

  private open(): void {
    const classId = this.classId;
    if (classId === null) return;
    const protocols = this.token ? [`Bearer-${this.token}`] : undefined;
    let socket: ChannelSocket;
    try {
      socket = this.createSocket(this.addressOf(classId), protocols);
    } catch {
      this.scheduleReconnection();
      return;
    }
    this.socket = socket;
    socket.onopen = () => {
      this.attempts = 0;
      this.emit(CONNECTED_EVENT, { classId });
    };
    socket.onmessage = (message) => this.receive(message.data);
    socket.onclose = () => {
      if (this.socket !== socket) return;
      this.socket = null;
      this.scheduleReconnection();
    };
  }

  private scheduleReconnection(): void {
    if (this.classId === null || this.listeners.size === 0) return;
    if (this.attempts >= MAX_RECONNECTIONS || this.timer !== null) return;
    const wanted = this.classId;
    const delay = reconnectDelay(this.attempts);
    this.attempts += 1;
    this.timer = setTimeout(() => {
      this.timer = null;
      // The screen may have moved to another class, or gone, while we waited.
      if (this.classId !== wanted || this.listeners.size === 0) return;
      this.open();
    }, delay);
  }

  private cancelReconnection(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private receive(raw: unknown): void {
    if (typeof raw !== 'string') return;
    let frame: unknown;
    try {
      frame = JSON.parse(raw);
    } catch {
      return;
    }
    if (!frame || typeof frame !== 'object') return;
    const { event, data } = frame as { event?: unknown; data?: unknown };
    if (typeof event !== 'string') return;
    this.emit(event, event === SCAN_COUNT_EVENT ? scanCountOf(data) : data);
  }

  private emit(type: string, data: unknown): void {
    const event: AttendanceEvent = { type, timestamp: this.now().toISOString(), data };
    for (const listener of [...this.listeners]) {
      try {
        listener(event);
      } catch (error) {
        // One broken screen must not keep the count from the others.
        console.error('attendance listener failed', error);
      }
    }
  }
}

export const attendanceWebSocket = new AttendanceChannel();
