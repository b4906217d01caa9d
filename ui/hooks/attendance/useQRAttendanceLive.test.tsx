import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useQRAttendanceLive } from '@/hooks/attendance/useQRAttendanceLive';
import { attendanceWebSocket, type AttendanceListener } from '@/services/attendanceWebSocket';

let listeners: AttendanceListener[];

beforeEach(() => {
  listeners = [];
  vi.spyOn(attendanceWebSocket, 'connect').mockImplementation(() => {});
  vi.spyOn(attendanceWebSocket, 'disconnect').mockImplementation(() => {});
  vi.spyOn(attendanceWebSocket, 'subscribe').mockImplementation((listener) => {
    listeners.push(listener);
    return () => {
      listeners = listeners.filter((entry) => entry !== listener);
    };
  });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const push = (type: string, data: unknown) =>
  act(() => listeners.forEach((listener) => listener({ type, timestamp: '', data })));

describe('useQRAttendanceLive', () => {
  it('starts at the known count, follows it, and takes pushed counts of its own class only', () => {
    const { result, rerender } = renderHook(({ initial }) => useQRAttendanceLive(7, initial, true), {
      initialProps: { initial: 2 },
    });
    expect(attendanceWebSocket.connect).toHaveBeenCalledWith(7);
    expect(result.current).toEqual({ count: 2, isConnected: false });

    push('connected', { classId: 7 });
    expect(result.current.isConnected).toBe(true);

    push('qr_scan_count_updated', { classId: 7, tokenId: 1, usageCount: 5, lastScanAt: '' });
    push('qr_scan_count_updated', { classId: 8, tokenId: 9, usageCount: 40, lastScanAt: '' });
    expect(result.current.count).toBe(5);

    // The minute's token query brings a newer count.
    rerender({ initial: 6 });
    expect(result.current.count).toBe(6);
  });

  it('leaves the channel when disabled and never joins without a class', () => {
    const { rerender, unmount } = renderHook(({ on }) => useQRAttendanceLive(7, 0, on), {
      initialProps: { on: true },
    });
    expect(listeners).toHaveLength(1);
    rerender({ on: false });
    expect(listeners).toHaveLength(0);
    expect(attendanceWebSocket.disconnect).toHaveBeenCalled();
    unmount();

    vi.mocked(attendanceWebSocket.connect).mockClear();
    renderHook(() => useQRAttendanceLive(null, 0, true));
    expect(attendanceWebSocket.connect).not.toHaveBeenCalled();
    expect(listeners).toHaveLength(0);
  });
});
