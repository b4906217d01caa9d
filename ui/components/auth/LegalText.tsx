import { Stack, Text, Title } from '@mantine/core';
import { useTranslation } from 'react-i18next';

const SECTIONS = {
  privacyPolicy: ['collection', 'use', 'storage', 'rights'],
  termsOfService: ['acceptance', 'account', 'use', 'liability'],
} as const;

export type LegalDocument = keyof typeof SECTIONS;

/** The privacy policy or the terms of service, from the `auth` catalog. */
export function LegalText({ document }: { document: LegalDocument }) {
  const { t } = useTranslation('auth');
  return (
    <Stack gap="md" data-testid={`legal-${document}`}>
      <Title order={2}>{t(`${document}.title`)}</Title>
      <Text c="dimmed">{t(`${document}.intro`)}</Text>
      {SECTIONS[document].map((section) => (
        <Stack gap={4} key={section}>
          <Title order={4}>{t(`${document}.sections.${section}.title`)}</Title>
          <Text>{t(`${document}.sections.${section}.body`)}</Text>
        </Stack>
      ))}
    </Stack>
  );
}
