import { Button, Chip, Divider, Group, Select, Stack, Text, Textarea, TextInput } from '@mantine/core';
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { FormBanner } from '@/components/auth/FormBanner';
import { useSports } from '@/hooks/grades/useSports';
import type { AcademySize, DraftAcademyData } from '@/services/academiesApi';
import { AddressArrayManager } from './AddressArrayManager';
import {
  ACADEMY_SIZES,
  buildDraftAcademyBody,
  emptyDraftAcademy,
  firstFailingField,
  hasErrors,
  MAX_ADDRESSES,
  MIN_ADDRESSES,
  validateDraftAcademy,
  type DraftAcademyErrors,
  type DraftAcademyValues,
} from './draftAcademy';

type Field = Exclude<keyof DraftAcademyErrors, 'addresses'>;

/**
 * The academy request form: what the platform's staff needs to approve a new academy. It
 * checks the request, then hands the body to `onSubmit`; the caller sends it and shows a
 * failure through `failure`. Everything typed stays while the place search is open over it.
 */
export function DraftAcademyForm({
  onSubmit,
  busy,
  failure,
  submitLabel,
  secondaryAction,
}: {
  onSubmit(body: DraftAcademyData): void;
  busy?: boolean;
  failure?: string | null;
  submitLabel: string;
  secondaryAction?: ReactNode;
}) {
  const { t } = useTranslation(['academy', 'common']);
  const sports = useSports();
  const [values, setValues] = useState<DraftAcademyValues>(emptyDraftAcademy);
  const [errors, setErrors] = useState<DraftAcademyErrors>({ addresses: [] });
  const sections = useRef<Partial<Record<'name' | 'size' | 'website' | 'addresses', HTMLDivElement | null>>>(
    {},
  );
  const banner = useRef<HTMLDivElement>(null);
  // A refusal shows above the form, which the owner has scrolled past to reach the button.
  useEffect(() => {
    if (failure) banner.current?.scrollIntoView({ behavior: 'smooth', block: 'center' });
  }, [failure]);
  const offeredSports = (sports.data ?? []).filter((sport) => sport.kind !== 'club_activity');

  const set = <K extends keyof DraftAcademyValues>(
    key: K,
    value: DraftAcademyValues[K],
    clears?: Field[],
  ) => {
    setValues((previous) => ({ ...previous, [key]: value }));
    if (clears)
      setErrors((previous) => ({ ...previous, ...Object.fromEntries(clears.map((f) => [f, undefined])) }));
  };
  // Any link typed settles "at least one link", so Instagram and Facebook clear the website's message.
  const clears = (key: keyof DraftAcademyValues): Field[] =>
    key === 'instagram' || key === 'facebook'
      ? [key, 'website']
      : key === 'name' || key === 'website' || key === 'email'
        ? [key]
        : [];
  const text = (key: 'name' | 'description' | 'website' | 'instagram' | 'facebook' | 'phone' | 'email') => ({
    value: values[key],
    onChange: (event: { currentTarget: { value: string } }) =>
      set(key, event.currentTarget.value, clears(key)),
    disabled: busy,
  });
  const message = (key: string | undefined) => (key ? t(key) : undefined);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const found = validateDraftAcademy(values);
    setErrors(found);
    if (hasErrors(found)) {
      const first = firstFailingField(found);
      const section = first ? sections.current[first] : null;
      section?.scrollIntoView({ behavior: 'smooth', block: 'center' });
      section?.querySelector<HTMLElement>('input, button, textarea')?.focus({ preventScroll: true });
      return;
    }
    onSubmit(buildDraftAcademyBody(values));
  };

  return (
    <form onSubmit={submit} noValidate data-testid="draft-academy-form">
      <Stack gap="md">
        <div ref={banner}>
          <FormBanner message={failure ?? null} />
        </div>
        <div ref={(element) => void (sections.current.name = element)}>
          <TextInput
            label={t('create.nameLabel')}
            maxLength={100}
            error={message(errors.name)}
            {...text('name')}
          />
        </div>
        <Textarea
          label={t('create.descriptionLabel')}
          placeholder={t('create.descriptionPlaceholder')}
          autosize
          minRows={2}
          maxLength={1000}
          {...text('description')}
        />
        <div ref={(element) => void (sections.current.size = element)}>
          <Select
            label={t('create.sizeLabel')}
            placeholder={t('create.sizePlaceholder')}
            data={ACADEMY_SIZES.map((size) => ({
              value: size.value,
              label: t(`create.sizeOptions.${size.label}`),
            }))}
            value={values.size}
            onChange={(value) => set('size', value as AcademySize | null, ['size'])}
            error={message(errors.size)}
            allowDeselect={false}
            disabled={busy}
          />
        </div>
        <Stack gap="xs" ref={(element) => void (sections.current.website = element)}>
          <Text size="sm" fw={500}>
            {t('create.atLeastOneLinkRequired')}
          </Text>
          <TextInput
            label={t('create.websiteLabel')}
            placeholder="www.your-academy.com"
            maxLength={255}
            error={message(errors.website)}
            {...text('website')}
          />
          <TextInput
            label={t('create.instagramLabel')}
            placeholder={t('create.socialPlaceholder')}
            maxLength={255}
            error={message(errors.instagram)}
            {...text('instagram')}
          />
          <TextInput
            label={t('create.facebookLabel')}
            placeholder={t('create.socialPlaceholder')}
            maxLength={255}
            error={message(errors.facebook)}
            {...text('facebook')}
          />
        </Stack>
        <Divider />
        <div ref={(element) => void (sections.current.addresses = element)}>
          <AddressArrayManager
            value={values.addresses}
            onChange={(addresses) => set('addresses', addresses)}
            errors={errors.addresses.map((entry) => ({
              name: message(entry.name),
              place_id: message(entry.place_id),
            }))}
            minAddresses={MIN_ADDRESSES}
            maxAddresses={MAX_ADDRESSES}
            disabled={busy}
          />
        </div>
        {offeredSports.length > 0 && (
          <Stack gap="xs">
            <Text size="sm" fw={500}>
              {t('form.sportsLabel')}
            </Text>
            <Chip.Group
              multiple
              value={values.sportIds.map(String)}
              onChange={(ids) => set('sportIds', ids.map(Number))}
            >
              <Group gap="xs">
                {offeredSports.map((sport) => (
                  <Chip key={sport.id} value={String(sport.id)} disabled={busy}>
                    {sport.name}
                  </Chip>
                ))}
              </Group>
            </Chip.Group>
          </Stack>
        )}
        <TextInput label={t('create.academyPhoneLabel')} type="tel" maxLength={30} {...text('phone')} />
        <TextInput
          label={t('create.academyEmailLabel')}
          type="email"
          maxLength={255}
          error={message(errors.email)}
          {...text('email')}
        />
        <Button type="submit" loading={busy} fullWidth>
          {submitLabel}
        </Button>
        {secondaryAction}
      </Stack>
    </form>
  );
}
