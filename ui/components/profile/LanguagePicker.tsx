import { Group, Radio, Stack, Text, UnstyledButton } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { PICKER_LANGUAGES, type LanguagePreference } from '@/i18n/languages';
import { analytics } from '@/lib/analytics';
import { useLanguagePreference, useLanguageStore } from '@/stores/languageStore';

/** The languages offered by name ("system" follows the device); choosing one applies it at once. */
export function LanguagePicker({ onChosen }: { onChosen?: () => void }) {
  const { t } = useTranslation('profile');
  const preference = useLanguagePreference();

  const choose = (language: LanguagePreference) => {
    analytics.track('language_changed', { language });
    void useLanguageStore.getState().setLanguagePreference(language);
    onChosen?.();
  };

  return (
    <Stack gap={4} role="radiogroup" aria-label={t('appearance.language')}>
      {PICKER_LANGUAGES.map((language) => (
        <UnstyledButton
          key={language}
          role="radio"
          aria-checked={language === preference}
          onClick={() => choose(language)}
          p="sm"
          style={{ borderRadius: 8 }}
        >
          <Group justify="space-between" wrap="nowrap">
            <Text fw={language === preference ? 600 : 400}>{t(`settings.language.${language}`)}</Text>
            <Radio checked={language === preference} readOnly tabIndex={-1} aria-hidden />
          </Group>
        </UnstyledButton>
      ))}
    </Stack>
  );
}
