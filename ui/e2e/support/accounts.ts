import { serviceApi } from './api';
import { outboxLink } from './outbox';
import type { TestService } from './service';

let accounts = 0;

/** An address no account of this run has used yet; `tag` says in logs which test made it. */
export const newEmail = (tag: string) => `${tag}${++accounts}.${Date.now()}@example.test`;

/** Verifies the address of a new account the way its owner does: with the link the service e-mailed. */
export async function verifyAddress(service: TestService, email: string): Promise<void> {
  const link = new URL(await outboxLink(service.dataDir, email, '/verify-email'), service.baseUrl);
  await serviceApi(() => service)('GET', `/api/auth/verify-email?${link.searchParams}`);
}

/** A student account made directly on the service, its address verified. */
export async function verifiedStudent(
  service: TestService,
  tag: string,
  password: string,
): Promise<{ email: string; id: number }> {
  const email = newEmail(tag);
  const created = await serviceApi(() => service)('POST', '/api/auth/signup', {
    firstName: 'Ana',
    lastname: 'Silva',
    email,
    password,
    birthday: '1990-05-01',
    category: 'student',
  });
  if (created.status !== 201) throw new Error(`sign-up answered ${created.status}`);
  await verifyAddress(service, email);
  return { email, id: created.body!.data.id as number };
}
