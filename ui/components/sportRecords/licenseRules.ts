/** How a federation writes its licence numbers; any other federation: 128 characters of text. */
export interface FederationRule {
  pattern?: RegExp;
  maxLength: number;
  inputMode: 'numeric' | 'text';
  messageKey?: string;
}

export const DEFAULT_FEDERATION_RULE: FederationRule = { maxLength: 128, inputMode: 'text' };

export const FEDERATION_VALIDATION_RULES: Record<string, FederationRule> = {
  cfjjb: {
    pattern: /^[0-9]+$/,
    maxLength: 128,
    inputMode: 'numeric',
    messageKey: 'validation.cfjjbDigitsOnly',
  },
};

export function federationRule(slug: string): FederationRule {
  return FEDERATION_VALIDATION_RULES[slug.toLowerCase()] ?? DEFAULT_FEDERATION_RULE;
}

/** The message key (namespace federationLicenses) of what is wrong with a number, or null. */
export function licenseNumberProblem(slug: string, number: string): string | null {
  const rule = federationRule(slug);
  if (number.length === 0) return 'validation.primaryIdentifierRequired';
  if (number.length > rule.maxLength) return 'validation.maxLength';
  if (rule.pattern && !rule.pattern.test(number))
    return rule.messageKey ?? 'validation.primaryIdentifierRequired';
  return null;
}
