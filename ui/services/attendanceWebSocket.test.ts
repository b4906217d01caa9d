import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AttendanceChannel, type ChannelSocket } from '@/services/attendanceWebSocket';
import type { AttendanceEvent } from '@/services/attendanceTypes';

/** A socket that does nothing by itself: the test opens, closes and feeds it. */
class FakeSocket implements ChannelSocket {
  static made: FakeSocket[] = [];
  readyState = 0;
  onopen: ((event: unknown) => void) | null = null;
  onclose: ((event: unknown) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  closedWith: [number | undefined, string | undefined] | null = null;

  constructor(
    readonly url: string,
    readonly protocols?: string[],
  ) {
    FakeSocket.made.push(this);
  }

  open() {
    this.readyState = 1;
    this.onopen?.({});
  }

  drop() {
    this.readyState = 3;
    this.onclose?.({});
  }

  send(frame: unknown) {
    this.onmessage?.({ data: typeof frame === 'string' ? frame : JSON.stringify(frame) });
  }

  close(code?: number, reason?: string) {
    this.closedWith = [code, reason];
    this.readyState = 3;
  }
}

const last = () => FakeSocket.made[FakeSocket.made.length - 1];

function channel(base = 'https://academy.example') {
  return new AttendanceChannel({
    baseUrl: () => base,
    createSocket: (url, protocols) => new FakeSocket(url, protocols),
    now: () => new Date('2026-12-16T10:00:00Z'),
  });
}

beforeEach(() => {
  FakeSocket.made = [];
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe('attendance channel', () => {
  it.each([
    ['https://academy.example', 'wss://academy.example/api/classes/7/attendance/ws'],
    ['http://127.0.0.1:8787', 'ws://127.0.0.1:8787/api/classes/7/attendance/ws'],
  ])('connects from %s to %s with the token as sub-protocol', (base, address) => {
    const live = channel(base);
    live.setToken('abc');
    live.subscribe(() => {});
    live.connect(7);
    expect(last().url).toBe(address);
    expect(last().protocols).toEqual(['Bearer-abc']);
  });

  it('offers no sub-protocol without a token', () => {
    const live = channel();
    live.subscribe(() => {});
    live.connect(7);
    expect(last().protocols).toBeUndefined();
  });

  it('waits 1, 2, 4, 8 and 16 s between reconnections, then stays closed until asked again', () => {
    const live = channel();
    live.subscribe(() => {});
    live.connect(7);
    const waits: number[] = [];
    for (let drop = 0; drop < 6; drop += 1) {
      const before = FakeSocket.made.length;
      last().drop();
      let waited = 0;
      while (FakeSocket.made.length === before && waited < 60_000) {
        vi.advanceTimersByTime(500);
        waited += 500;
      }
      waits.push(FakeSocket.made.length === before ? -1 : waited);
    }
    expect(waits).toEqual([1000, 2000, 4000, 8000, 16000, -1]);

    live.connect(7);
    const before = FakeSocket.made.length;
    expect(before).toBe(7);
    last().drop();
    vi.advanceTimersByTime(999);
    expect(FakeSocket.made.length).toBe(before);
    vi.advanceTimersByTime(1);
    expect(FakeSocket.made.length).toBe(before + 1);
  });

  it('starts the delays over after a successful opening', () => {
    const live = channel();
    live.subscribe(() => {});
    live.connect(7);
    last().drop();
    vi.advanceTimersByTime(1000);
    last().drop();
    vi.advanceTimersByTime(2000);
    last().open();
    last().drop();
    const before = FakeSocket.made.length;
    vi.advanceTimersByTime(1000);
    expect(FakeSocket.made.length).toBe(before + 1);
  });

  it('caps the delay at 30 s', async () => {
    const { reconnectDelay } = await import('@/services/attendanceWebSocket');
    expect([0, 4, 5, 9].map(reconnectDelay)).toEqual([1000, 16000, 30000, 30000]);
  });

  it('retries when the socket cannot even be created', () => {
    let fail = true;
    const made: string[] = [];
    const live = new AttendanceChannel({
      baseUrl: () => 'http://x',
      createSocket: (url, protocols) => {
        made.push(url);
        if (fail) throw new Error('refused');
        return new FakeSocket(url, protocols);
      },
    });
    live.subscribe(() => {});
    live.connect(3);
    fail = false;
    vi.advanceTimersByTime(1000);
    expect(made).toHaveLength(2);
    expect(live.getCurrentClassId()).toBe(3);
  });

  it('closes with 1000 on disconnect and cancels a pending reconnection', () => {
    const live = channel();
    live.subscribe(() => {});
    live.connect(7);
    const first = last();
    first.open();
    first.drop();
    live.disconnect();
    vi.advanceTimersByTime(60_000);
    expect(FakeSocket.made).toHaveLength(1);
    expect(live.getCurrentClassId()).toBeNull();

    live.connect(8);
    const second = last();
    second.open();
    live.disconnect();
    expect(second.closedWith).toEqual([1000, 'Client disconnect']);
  });

  it('ignores a pending reconnection once the last listener left', () => {
    const live = channel();
    const leave = live.subscribe(() => {});
    live.connect(7);
    last().drop();
    leave();
    vi.advanceTimersByTime(60_000);
    expect(FakeSocket.made).toHaveLength(1);
  });

  it('keeps one connection per class and hands it over to another class', () => {
    const live = channel();
    live.subscribe(() => {});
    live.connect(7);
    live.connect(7);
    expect(FakeSocket.made).toHaveLength(1);
    const first = last();
    first.open();
    expect(live.isConnected(7)).toBe(true);
    live.connect(9);
    expect(first.closedWith).toEqual([1000, 'Client disconnect']);
    expect(FakeSocket.made).toHaveLength(2);
    expect(live.getCurrentClassId()).toBe(9);
    expect(live.isConnected(7)).toBe(false);
  });

  it('turns frames into events, fills missing numbers, skips junk and isolates failing listeners', () => {
    const live = channel();
    const seen: AttendanceEvent[] = [];
    const spy = vi.spyOn(console, 'error').mockImplementation(() => {});
    live.subscribe(() => {
      throw new Error('broken screen');
    });
    live.subscribe((event) => seen.push(event));
    live.connect(7);
    last().open();
    last().send('not json');
    last().send({ event: 'qr_scan_count_updated', data: { classId: 7, usageCount: 2 } });
    expect(seen.map((event) => event.type)).toEqual(['connected', 'qr_scan_count_updated']);
    expect(seen[1]).toEqual({
      type: 'qr_scan_count_updated',
      timestamp: '2026-12-16T10:00:00.000Z',
      data: { classId: 7, tokenId: 0, usageCount: 2, lastScanAt: '' },
    });
    spy.mockRestore();
  });
});
