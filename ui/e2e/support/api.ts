import type { TestService } from './service';

/** An answer of the service. Answers are read loosely: each test names the members it expects. */
export interface ApiAnswer {
  status: number;
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  body: Record<string, any> | null;
}

export type CallApi = (method: string, route: string, body?: unknown, token?: string) => Promise<ApiAnswer>;

/**
 * JSON calls to the service's API from the test itself, outside any browser; a `token` signs the
 * call in. The service is read at each call, as tests start it in `beforeAll`.
 */
export function serviceApi(service: () => TestService): CallApi {
  return async (method, route, body, token) => {
    const res = await fetch(service().baseUrl + route, {
      method,
      headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: res.status, body: (await res.json().catch(() => null)) as ApiAnswer['body'] };
  };
}
