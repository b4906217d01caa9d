import { describe, expect, it } from 'vitest';
import { smsLinkFor, whatsappLinkFor } from '@/components/members/contactLinks';

describe('contact links', () => {
  it.each([
    ['06 12 34 56 78', 'https://wa.me/33612345678'],
    ['+33 6 12 34 56 78', 'https://wa.me/33612345678'],
    ['+1 (555) 010-9999', 'https://wa.me/15550109999'],
    ['  ', null],
  ])('WhatsApp for %j is %s', (phone, link) => {
    expect(whatsappLinkFor(phone)).toBe(link);
  });

  it('keeps the number as stored for SMS', () => {
    expect(smsLinkFor(' 06 12 34 56 78 ')).toBe('sms:06 12 34 56 78');
    expect(smsLinkFor('')).toBeNull();
  });
});
