/** The messaging web page for a number: digits only; a 10-digit number starting with 0 becomes French (33). */
export function whatsappLinkFor(phone: string): string | null {
  let digits = phone.replace(/\D/g, '');
  if (digits.length === 10 && digits.startsWith('0')) digits = `33${digits.slice(1)}`;
  return digits ? `https://wa.me/${digits}` : null;
}

/** An SMS to the number as stored. */
export function smsLinkFor(phone: string): string | null {
  const trimmed = phone.trim();
  return trimmed ? `sms:${trimmed}` : null;
}
