import { execFileSync } from 'node:child_process';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { verifyAddress } from './accounts';
import { serviceApi } from './api';
import { serviceBinary, type TestService } from './service';
import { answerAnalyticsPrompt, signInInPage } from './session';

/** A call with its status, and the answer's `data` (the whole answer when it has none). */
export type DataCall = <T = Record<string, unknown>>(
  method: string,
  route: string,
  token: string | null,
  body?: unknown,
) => Promise<{ status: number; data: T }>;

export function dataApi(service: () => TestService): DataCall {
  const call = serviceApi(service);
  return async <T>(method: string, route: string, token: string | null, body?: unknown) => {
    const { status, body: answer } = await call(method, route, body, token ?? undefined);
    return { status, data: (answer?.data ?? answer ?? {}) as T };
  };
}

/** The access token of an account, signed in with its password. */
export async function signIn(service: TestService, email: string, password: string): Promise<string> {
  const { status, data } = await dataApi(() => service)<{ access_token: string }>(
    'POST',
    '/api/auth/login',
    null,
    { login: email, password },
  );
  if (status !== 200) throw new Error(`sign-in of ${email} failed: ${status} ${JSON.stringify(data)}`);
  return data.access_token;
}

export interface NewAccount {
  email: string;
  password: string;
  firstName: string;
  lastname: string;
  birthday?: string;
  beltColor?: string;
  gender?: string;
  weightCategory?: string;
  phoneNumber?: string;
  category?: 'student' | 'professor';
}

/** An account signed up on the service; `verified` also follows the e-mailed link. */
export async function signUp(
  service: TestService,
  account: NewAccount,
  options: { verified?: boolean } = {},
): Promise<number> {
  const created = await dataApi(() => service)<{ id: number }>('POST', '/api/auth/signup', null, {
    birthday: '1988-03-14',
    category: 'student',
    ...account,
  });
  if (created.status !== 201)
    throw new Error(`sign-up of ${account.email} refused: ${created.status} ${JSON.stringify(created.data)}`);
  if (options.verified) await verifyAddress(service, account.email);
  return created.data.id;
}

/** A platform administrator, made with the service's own command as an operator would. */
export function createAdministrator(service: TestService, email: string, password: string): void {
  execFileSync(
    serviceBinary,
    ['admin', 'create', '--data-dir', service.dataDir, '--email', email, '--password', password],
    { stdio: 'ignore' },
  );
}

export interface AcademyDraft {
  name: string;
  size?: string;
  website?: string;
  /** The sports the academy teaches. */
  sportIds?: number[];
  addresses: Record<string, unknown>[];
}

export interface ApprovedAcademy {
  id: number;
  code: string;
}

/**
 * An academy as it comes to exist: its owner files a creation request, a platform administrator
 * approves it, and the owner reads the code he hands out.
 */
export async function approvedAcademy(
  service: TestService,
  ownerToken: string,
  adminToken: string,
  draft: AcademyDraft,
): Promise<ApprovedAcademy> {
  const api = dataApi(() => service);
  const filed = await api<{ id: number }>('POST', '/api/academies/draft', ownerToken, {
    size: '10-50',
    ...draft,
  });
  if (filed.status !== 201) throw new Error(`draft refused: ${filed.status} ${JSON.stringify(filed.data)}`);
  const id = filed.data.id;
  const validated = await api('POST', `/api/academies/draft/${id}/validate`, adminToken);
  if (validated.status !== 200) throw new Error(`validation refused: ${validated.status}`);
  const read = await api<{ join_code: string }>('GET', `/api/academies/${id}`, ownerToken);
  return { id, code: read.data.join_code };
}

const stored = (state: Record<string, unknown>) => JSON.stringify({ state, version: 0 });

/**
 * A browser signed in the way a browser session is kept (the renewal cookie), past the
 * first-start screens and the analytics prompt.
 */
export async function openSignedIn(
  browser: Browser,
  service: TestService,
  email: string,
  password: string,
  viewport: { width: number; height: number },
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ locale: 'en-US', viewport });
  await context.addInitScript(
    (onboarding) => {
      localStorage.setItem('kora-onboarding-storage', onboarding);
    },
    stored({ hasEverLoggedIn: true }),
  );
  await answerAnalyticsPrompt(context);
  const page = await context.newPage();
  await page.goto(`${service.baseUrl}/design`);
  await signInInPage(page, email, password);
  return { context, page };
}
