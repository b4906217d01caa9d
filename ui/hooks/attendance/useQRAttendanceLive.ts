import { useEffect, useState } from 'react';
import { attendanceWebSocket, CONNECTED_EVENT, SCAN_COUNT_EVENT } from '@/services/attendanceWebSocket';
import type { ScanCountUpdate } from '@/services/attendanceTypes';
import { useToken } from '@/stores/authStore';

/**
 * The running scan count of a class's displayed code: it starts at (and follows) the count the
 * token query knows, and takes each count the channel pushes for this class.
 */
export function useQRAttendanceLive(
  classId: number | null | undefined,
  initialCount: number,
  enabled: boolean,
) {
  const accessToken = useToken();
  const [count, setCount] = useState(initialCount);
  const [isConnected, setIsConnected] = useState(false);

  const [seenInitial, setSeenInitial] = useState(initialCount);
  if (seenInitial !== initialCount) {
    setSeenInitial(initialCount);
    setCount(initialCount);
  }

  const active = enabled && typeof classId === 'number' && classId > 0;

  useEffect(() => {
    if (!active) {
      attendanceWebSocket.disconnect();
      return;
    }
    attendanceWebSocket.setToken(accessToken);
    const unsubscribe = attendanceWebSocket.subscribe((event) => {
      if (event.type === CONNECTED_EVENT) setIsConnected(true);
      if (event.type !== SCAN_COUNT_EVENT) return;
      const update = event.data as ScanCountUpdate;
      if (update.classId === classId) setCount(update.usageCount);
    });
    attendanceWebSocket.connect(classId);
    return () => {
      unsubscribe();
      setIsConnected(false);
    };
  }, [active, classId, accessToken]);

  return { count, isConnected: active && isConnected };
}
