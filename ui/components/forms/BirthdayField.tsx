import { DateInput } from '@mantine/dates';
import '@mantine/dates/styles.css';
import { useEffect, useState } from 'react';
import type { LanguageCode } from '@/i18n/languages';
import { useCurrentLanguage } from '@/stores/languageStore';
import { latestAllowedBirthday } from '@/utils/passwordRules';

/** Where the calendar opens while no date is chosen: most people signing up are adults. */
export const BIRTHDAY_PICKER_START = '2000-07-15';

/** Month and day names come from dayjs; English is built in, the others load when first shown. */
const CALENDAR_LOCALES: Record<LanguageCode, { name: string; load?: () => Promise<unknown> }> = {
  fr: { name: 'fr', load: () => import('dayjs/locale/fr') },
  en: { name: 'en' },
  es: { name: 'es', load: () => import('dayjs/locale/es') },
  de: { name: 'de', load: () => import('dayjs/locale/de') },
  it: { name: 'it', load: () => import('dayjs/locale/it') },
  ja: { name: 'ja', load: () => import('dayjs/locale/ja') },
  nl: { name: 'nl', load: () => import('dayjs/locale/nl') },
  'pt-PT': { name: 'pt', load: () => import('dayjs/locale/pt') },
  'pt-BR': { name: 'pt-br', load: () => import('dayjs/locale/pt-br') },
};

const loadedLocales = new Set(['en']);

function useCalendarLocale(): string {
  const wanted = CALENDAR_LOCALES[useCurrentLanguage()];
  const [, setLoadedCount] = useState(loadedLocales.size);
  useEffect(() => {
    if (loadedLocales.has(wanted.name) || !wanted.load) return;
    let current = true;
    wanted.load().then(
      () => {
        loadedLocales.add(wanted.name);
        if (current) setLoadedCount(loadedLocales.size);
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [wanted]);
  return loadedLocales.has(wanted.name) ? wanted.name : 'en';
}

interface BirthdayFieldProps {
  label: string;
  /** `YYYY-MM-DD`, or empty while none is chosen. */
  value: string;
  onChange(value: string): void;
  error?: string;
  name?: string;
  now?: Date;
  /** Sign-up asks for it; a profile may leave it empty. */
  required?: boolean;
  testId?: string;
}

/** The date-of-birth picker of the account forms: dates too recent to sign up cannot be picked. */
export function BirthdayField({
  label,
  value,
  onChange,
  error,
  name,
  now,
  required = true,
  testId,
}: BirthdayFieldProps) {
  const locale = useCalendarLocale();
  return (
    <DateInput
      data-field="birthday"
      label={label}
      name={name}
      locale={locale}
      value={value || null}
      onChange={(picked) => onChange(picked ?? '')}
      defaultDate={value || BIRTHDAY_PICKER_START}
      maxDate={latestAllowedBirthday(now)}
      // Written as typed in every language: the calendar is there for those who prefer it.
      valueFormat="YYYY-MM-DD"
      error={error}
      required={required}
      clearable={!required}
      data-testid={testId}
    />
  );
}
