/**
 * One HTTP exchange over `fetch`, with a time-out and the answer's body already read. Every
 * failure comes out as an `HttpFailure` saying what went wrong; turning it into a message for
 * the user is the API client's job.
 */

/** How the body of a successful answer is read. Failed answers are always read as JSON or text. */
export type ResponseType = 'json' | 'text' | 'arraybuffer' | 'blob';

// Answers are untyped JSON until a service table reads them; `any` keeps `const { data } =`
// destructuring usable at every call site, as it always was.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export interface HttpResponse<T = any> {
  data: T;
  status: number;
  statusText: string;
  headers: Headers;
}

/**
 * `status`: the service answered outside 2xx (`response` holds the answer); `network`: no answer
 * at all; `timeout`: the time-out fired first; `canceled`: the caller aborted.
 */
export type HttpFailureKind = 'status' | 'network' | 'timeout' | 'canceled';

export class HttpFailure extends Error {
  readonly kind: HttpFailureKind;
  readonly response: HttpResponse<unknown> | undefined;

  constructor(kind: HttpFailureKind, message: string, response?: HttpResponse<unknown>, cause?: unknown) {
    super(message, cause === undefined ? undefined : { cause });
    this.name = 'HttpFailure';
    this.kind = kind;
    this.response = response;
  }
}

export interface HttpRequest {
  method: string;
  url: string;
  headers?: HeadersInit;
  body?: BodyInit | null;
  /** Milliseconds until the exchange, body included, is given up; none when absent or 0. */
  timeout?: number;
  signal?: AbortSignal;
  responseType?: ResponseType;
  credentials?: RequestCredentials;
}

/** Bodies that carry their own type: `fetch` sets the header (a multipart boundary, say). */
export function isRawBody(body: unknown): body is BodyInit {
  return (
    (typeof FormData !== 'undefined' && body instanceof FormData) ||
    (typeof Blob !== 'undefined' && body instanceof Blob) ||
    body instanceof ArrayBuffer ||
    ArrayBuffer.isView(body) ||
    body instanceof URLSearchParams ||
    (typeof ReadableStream !== 'undefined' && body instanceof ReadableStream)
  );
}

/** JSON when it parses, else the text itself; an empty body is ''. */
async function readLenient(response: Response): Promise<unknown> {
  const text = await response.text();
  if (!text) return '';
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

function readBody(response: Response, responseType: ResponseType): Promise<unknown> {
  switch (responseType) {
    case 'arraybuffer':
      return response.arrayBuffer();
    case 'blob':
      return response.blob();
    case 'text':
      return response.text();
    case 'json':
      return readLenient(response);
  }
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export async function sendHttp<T = any>(request: HttpRequest): Promise<HttpResponse<T>> {
  const controller = new AbortController();
  let timedOut = false;
  const timer =
    request.timeout && request.timeout > 0
      ? setTimeout(() => {
          timedOut = true;
          controller.abort();
        }, request.timeout)
      : undefined;
  const forwardAbort = () => controller.abort();
  request.signal?.addEventListener('abort', forwardAbort, { once: true });
  try {
    if (request.signal?.aborted) throw request.signal.reason;
    const response = await fetch(request.url, {
      method: request.method.toUpperCase(),
      headers: request.headers,
      body: request.body ?? null,
      credentials: request.credentials,
      signal: controller.signal,
    });
    const data = await readBody(response, response.ok ? (request.responseType ?? 'json') : 'json');
    const answer: HttpResponse<unknown> = {
      data,
      status: response.status,
      statusText: response.statusText,
      headers: response.headers,
    };
    if (!response.ok) {
      throw new HttpFailure('status', `Request failed with status code ${response.status}`, answer);
    }
    return answer as HttpResponse<T>;
  } catch (error) {
    if (error instanceof HttpFailure) throw error;
    // The texts are the usual transport wording, which the message mapping recognises.
    if (timedOut)
      throw new HttpFailure('timeout', `timeout of ${request.timeout}ms exceeded`, undefined, error);
    if (request.signal?.aborted) throw new HttpFailure('canceled', 'canceled', undefined, error);
    throw new HttpFailure('network', 'Network Error', undefined, error);
  } finally {
    clearTimeout(timer);
    request.signal?.removeEventListener('abort', forwardAbort);
  }
}
