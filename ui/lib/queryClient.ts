import {
  MutationCache,
  QueryClient,
  type Mutation,
  type MutationOptions,
  type MutationState,
} from '@tanstack/react-query';
import { isApiError, type ApiError } from '@/services/apiError';
import { newIdempotencyKey, runWithIdempotencyKey } from '@/services/idempotency';

export const QUERY_STALE_TIME_MS = 180_000;
export const QUERY_GC_TIME_MS = 600_000;
const MAX_QUERY_RETRIES = 3;
const MAX_MUTATION_RETRIES = 2;

function statusOf(error: unknown): number | undefined {
  return isApiError(error) ? error.status : undefined;
}

/** Access and existence problems do not fix themselves; everything else gets three more tries. */
export function shouldRetryQuery(failureCount: number, error: unknown): boolean {
  const status = statusOf(error);
  if (status === 401 || status === 403 || status === 404) return false;
  return failureCount < MAX_QUERY_RETRIES;
}

export function queryRetryDelay(failureIndex: number): number {
  return Math.min(1000 * 2 ** failureIndex, 30_000);
}

/** Writes are retried only when the service failed, never when it refused the request. */
export function shouldRetryMutation(failureCount: number, error: unknown): boolean {
  const status = statusOf(error);
  return status !== undefined && status >= 500 && failureCount < MAX_MUTATION_RETRIES;
}

export function mutationRetryDelay(failureIndex: number): number {
  return 1000 * (failureIndex + 1);
}

type AnyMutationOptions = MutationOptions<unknown, unknown, unknown, unknown>;

const WRAPPED = Symbol('idempotent');

function withIdempotencyKey(options: AnyMutationOptions, key: string): AnyMutationOptions {
  const mutationFn = options.mutationFn as
    (AnyMutationOptions['mutationFn'] & { [WRAPPED]?: true }) | undefined;
  if (!mutationFn || mutationFn[WRAPPED]) return options;
  const wrapped: NonNullable<AnyMutationOptions['mutationFn']> & { [WRAPPED]?: true } = (
    variables,
    context,
  ) => runWithIdempotencyKey(key, () => mutationFn(variables, context));
  wrapped[WRAPPED] = true;
  return { ...options, mutationFn: wrapped };
}

/**
 * Gives every logical mutation one idempotency key, shared by all its retries, so the service
 * can answer a repeated write with its first answer. The key stays attached when the observer
 * hands the mutation new options on a later render.
 */
class IdempotentMutationCache extends MutationCache {
  override build<TData, TError, TVariables, TOnMutateResult>(
    client: QueryClient,
    options: MutationOptions<TData, TError, TVariables, TOnMutateResult>,
    state?: MutationState<TData, TError, TVariables, TOnMutateResult>,
  ): Mutation<TData, TError, TVariables, TOnMutateResult> {
    const mutation = super.build(client, options, state);
    const key = newIdempotencyKey();
    const setOptions = mutation.setOptions.bind(mutation);
    mutation.setOptions = (next) =>
      setOptions(
        withIdempotencyKey(next as AnyMutationOptions, key) as MutationOptions<
          TData,
          TError,
          TVariables,
          TOnMutateResult
        >,
      );
    mutation.setOptions(mutation.options);
    return mutation;
  }
}

export function createQueryClient(): QueryClient {
  return new QueryClient({
    mutationCache: new IdempotentMutationCache(),
    defaultOptions: {
      queries: {
        staleTime: QUERY_STALE_TIME_MS,
        gcTime: QUERY_GC_TIME_MS,
        retry: shouldRetryQuery,
        retryDelay: queryRetryDelay,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
        networkMode: 'online',
      },
      mutations: {
        retry: shouldRetryMutation,
        retryDelay: mutationRetryDelay,
        networkMode: 'online',
      },
    },
  });
}

/** The application's one query cache. */
export const queryClient = createQueryClient();

declare module '@tanstack/react-query' {
  interface Register {
    /** Service calls fail with `ApiError` only, so bindings can read `error.status` and `error.message`. */
    defaultError: ApiError;
  }
}
