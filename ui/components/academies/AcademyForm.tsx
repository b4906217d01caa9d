import {
  ActionIcon,
  Box,
  Button,
  Chip,
  Code,
  Group,
  Loader,
  Paper,
  SimpleGrid,
  Stack,
  Text,
  TextInput,
  Textarea,
  Title,
  Tooltip,
} from '@mantine/core';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { AcademyPhotoManager } from '@/components/pictures/AcademyPhotoManager';
import { useSports } from '@/hooks/grades/useSports';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { toast } from '@/lib/toast';
import type { Academy, AcademyFields } from '@/services/academiesApi';
import { useImageCropperStore } from '@/stores/imageCropperStore';
import {
  isAcademyEmail,
  isValidLink,
  normalizeFacebook,
  normalizeInstagram,
  normalizeWebsite,
} from '@/utils/academyLinks';

export interface AcademyFormValues {
  name: string;
  description: string;
  phone: string;
  email: string;
  website: string;
  instagram: string;
  facebook: string;
  sportIds: number[];
}

type TextField = Exclude<keyof AcademyFormValues, 'sportIds'>;
export type AcademyFormErrors = Partial<Record<TextField, string>>;

const text = (value: unknown) => (typeof value === 'string' ? value : '');

export function initialValues(academy: Academy | null | undefined): AcademyFormValues {
  return {
    name: text(academy?.name),
    description: text(academy?.description),
    phone: text(academy?.phone),
    email: text(academy?.email),
    website: text(academy?.website),
    instagram: text(academy?.instagram_url),
    facebook: text(academy?.facebook_url),
    sportIds: (academy?.sports ?? []).map((sport) => sport.id),
  };
}

/** The catalog keys (under `academy:`) of what is wrong with the values, by field. */
export function validateAcademyForm(values: AcademyFormValues): AcademyFormErrors {
  const errors: AcademyFormErrors = {};
  if (!values.name.trim()) errors.name = 'form.validation.nameRequired';
  const email = values.email.trim();
  if (email && !isAcademyEmail(email)) errors.email = 'form.validation.emailInvalid';
  const links: [TextField, (input: string) => string, string][] = [
    ['website', normalizeWebsite, 'form.validation.websiteInvalid'],
    ['instagram', normalizeInstagram, 'form.validation.instagramInvalid'],
    ['facebook', normalizeFacebook, 'form.validation.facebookInvalid'],
  ];
  for (const [field, normalise, key] of links) {
    const link = normalise(values[field]);
    if (link && !isValidLink(link)) errors[field] = key;
  }
  return errors;
}

/**
 * What the form sends. Links are normalised; an empty link is left out, except one the academy
 * had, which is sent empty so that clearing the field removes it rather than keeping it.
 */
export function academyFieldsOf(values: AcademyFormValues, academy?: Academy | null): AcademyFields {
  const fields: AcademyFields = {
    name: values.name.trim(),
    description: values.description.trim(),
    phone: values.phone.trim(),
    email: values.email.trim(),
    sportIds: values.sportIds,
  };
  const links: [keyof AcademyFields & string, string][] = [
    ['website', normalizeWebsite(values.website)],
    ['instagram_url', normalizeInstagram(values.instagram)],
    ['facebook_url', normalizeFacebook(values.facebook)],
  ];
  for (const [field, link] of links) {
    if (link || text(academy?.[field]).trim()) (fields as Record<string, unknown>)[field] = link;
  }
  return fields;
}

/**
 * What was typed into an academy's form and not saved yet. Changing the logo leaves this screen
 * for the cropper and comes back; the typing must still be there then.
 */
const unsavedDrafts = new Map<number, AcademyFormValues>();

export interface AcademyFormActions {
  submit(): void;
  loading: boolean;
  isSuccess: boolean;
}

/**
 * The academy's profile form, for a new academy or an existing one. An existing academy also
 * shows its logo and invitation code; on a desktop-wide window it is laid out in two columns.
 */
export function AcademyForm({
  academy,
  onSubmit,
  loading = false,
  isSuccess = false,
  compact = false,
  renderActions,
}: {
  academy?: Academy | null;
  onSubmit(fields: AcademyFields): void;
  loading?: boolean;
  isSuccess?: boolean;
  compact?: boolean;
  renderActions?(actions: AcademyFormActions): ReactNode;
}) {
  const { t } = useTranslation(['academy', 'common']);
  const { isDesktop, isMobile } = useResponsiveLayout();
  const academyId = academy?.id;
  const [values, setValues] = useState(
    () => (academyId !== undefined ? unsavedDrafts.get(academyId) : undefined) ?? initialValues(academy),
  );
  const [errors, setErrors] = useState<AcademyFormErrors>({});

  useEffect(() => {
    if (academyId !== undefined) unsavedDrafts.set(academyId, values);
  }, [academyId, values]);
  useEffect(
    () => () => {
      // Only a trip to the cropper keeps the typing; leaving the screen otherwise drops it.
      if (academyId !== undefined && !useImageCropperStore.getState().isOpen) unsavedDrafts.delete(academyId);
    },
    [academyId],
  );

  const change = (field: TextField) => (value: string) => {
    setValues((current) => ({ ...current, [field]: value }));
    setErrors((current) => (current[field] ? { ...current, [field]: undefined } : current));
  };

  const toggleSport = (sportId: number) =>
    setValues((current) => ({
      ...current,
      sportIds: current.sportIds.includes(sportId)
        ? current.sportIds.filter((id) => id !== sportId)
        : [...current.sportIds, sportId],
    }));

  const submit = () => {
    if (loading) return;
    const found = validateAcademyForm(values);
    setErrors(found);
    if (Object.values(found).some(Boolean)) return;
    onSubmit(academyFieldsOf(values, academy));
  };

  const errorOf = (field: TextField) => (errors[field] ? t(errors[field]) : undefined);
  const input = (field: TextField, props: { label: string; placeholder?: string; type?: string }) => (
    <TextInput
      {...props}
      value={values[field]}
      onChange={(event) => change(field)(event.currentTarget.value)}
      error={errorOf(field)}
      data-testid={`academy-form-${field}`}
    />
  );

  const nameField = (
    <TextInput
      label={t('form.fields.name')}
      placeholder={t('form.placeholders.name')}
      value={values.name}
      onChange={(event) => change('name')(event.currentTarget.value)}
      error={errorOf('name')}
      required={false}
      data-testid="academy-form-name"
    />
  );
  const descriptionField = (
    <Textarea
      label={t('form.fields.description')}
      placeholder={t('form.placeholders.description')}
      value={values.description}
      onChange={(event) => change('description')(event.currentTarget.value)}
      autosize
      minRows={3}
      maxRows={8}
      data-testid="academy-form-description"
    />
  );
  const contactFields = (
    <>
      {input('phone', {
        label: t('form.fields.phone'),
        placeholder: t('form.placeholders.phone'),
        type: 'tel',
      })}
      {input('email', {
        label: t('form.fields.email'),
        placeholder: t('form.placeholders.email'),
        type: 'email',
      })}
    </>
  );
  const webFields = (
    <>
      {input('website', { label: t('form.fields.website'), placeholder: t('form.placeholders.website') })}
      {input('instagram', { label: t('form.fields.instagram'), placeholder: t('form.placeholders.social') })}
      {input('facebook', { label: t('form.fields.facebook'), placeholder: t('form.placeholders.social') })}
    </>
  );
  const sports = <SportChips selected={values.sportIds} onToggle={toggleSport} />;
  const joinCode = academy?.join_code ? <JoinCode code={academy.join_code} /> : null;

  const actions = renderActions ? (
    renderActions({ submit, loading, isSuccess })
  ) : (
    <Group justify="flex-end">
      <Button onClick={submit} loading={loading} disabled={isSuccess} data-testid="academy-form-submit">
        {!academy
          ? t('common:buttons.create')
          : isSuccess
            ? t('common:buttons.saved')
            : t('common:buttons.save')}
      </Button>
    </Group>
  );

  const form = (body: ReactNode) => (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
      noValidate
    >
      {body}
    </form>
  );

  if (academy && isDesktop && !compact) {
    return form(
      <SimpleGrid cols={2} spacing="lg" style={{ gridTemplateColumns: '280px 1fr' }}>
        <Stack gap="md">
          <Paper withBorder radius="md" p="md">
            <Stack align="center" gap="xs">
              <AcademyPhotoManager academy={academy} size={140} />
              <Text size="xs" c="dimmed" ta="center">
                {t('form.logoHint')}
              </Text>
            </Stack>
          </Paper>
          {joinCode && (
            <Paper withBorder radius="md" p="md">
              {joinCode}
            </Paper>
          )}
          <Paper withBorder radius="md" p="md">
            {sports}
          </Paper>
        </Stack>
        <Stack gap="md">
          <Section title={t('form.sections.general')}>
            {nameField}
            {descriptionField}
          </Section>
          <Section title={t('form.sections.contact')}>{contactFields}</Section>
          <Section title={t('form.sections.web')}>{webFields}</Section>
          {actions}
        </Stack>
      </SimpleGrid>,
    );
  }

  let general: ReactNode;
  if (academy && isMobile) {
    general = (
      <>
        <Stack align="center" gap="xs">
          <AcademyPhotoManager academy={academy} size={110} />
          <Text size="xs" c="dimmed" ta="center">
            {t('form.logoHint')}
          </Text>
        </Stack>
        {nameField}
        {descriptionField}
      </>
    );
  } else if (academy) {
    general = (
      <Group align="flex-start" gap="md" wrap="nowrap">
        <AcademyPhotoManager academy={academy} size={100} />
        <Stack gap="sm" style={{ flex: 1, minWidth: 0 }}>
          {nameField}
          {descriptionField}
        </Stack>
      </Group>
    );
  } else {
    general = (
      <>
        {nameField}
        {descriptionField}
      </>
    );
  }

  return form(
    <Stack gap="md">
      <Section title={t('form.sections.general')}>{general}</Section>
      {joinCode && (
        <Paper withBorder radius="md" p="md">
          {joinCode}
        </Paper>
      )}
      <Section title={t('form.sections.contact')}>{contactFields}</Section>
      <Section title={t('form.sections.web')}>{webFields}</Section>
      <Paper withBorder radius="md" p="md">
        {sports}
      </Paper>
      {actions}
    </Stack>,
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Paper withBorder radius="md" p="md">
      <Stack gap="sm">
        <Title order={4}>{title}</Title>
        {children}
      </Stack>
    </Paper>
  );
}

/** All sports but the club activities; a press toggles one. */
function SportChips({ selected, onToggle }: { selected: number[]; onToggle(sportId: number): void }) {
  const { t } = useTranslation('academy');
  const sports = useSports();
  const offered = (sports.data ?? []).filter((sport) => sport.kind !== 'club_activity');
  let body: ReactNode;
  if (sports.isPending) body = <Loader size="sm" />;
  else if (sports.isError && offered.length === 0) {
    body = (
      <Text size="sm" c="red">
        {t('form.sportsError')}
      </Text>
    );
  } else {
    body = (
      <Group gap="xs">
        {offered.map((sport) => (
          <Chip
            key={sport.id}
            checked={selected.includes(sport.id)}
            onChange={() => onToggle(sport.id)}
            wrapperProps={{ 'data-testid': `academy-sport-${sport.slug}` }}
          >
            {sport.name}
          </Chip>
        ))}
      </Group>
    );
  }
  return (
    <Stack gap="xs">
      <Title order={4}>{t('form.fields.sports')}</Title>
      <Text size="sm" c="dimmed">
        {t('form.sportsHint')}
      </Text>
      {body}
    </Stack>
  );
}

const CODE_TOAST_MS = 1500;
const CHECK_MARK_MS = 2000;

/** The invitation code with a copy button that turns into a check mark for a moment. */
function JoinCode({ code }: { code: string }) {
  const { t } = useTranslation('academy');
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(code);
    } catch (error) {
      console.warn('[AcademyForm] Copying the invite code failed', error);
      return;
    }
    toast.success(t('edit.joinCode.copied'), undefined, CODE_TOAST_MS);
    setCopied(true);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), CHECK_MARK_MS);
  };

  return (
    <Stack gap={6}>
      <Text size="sm" fw={600}>
        {t('form.joinCodeLabel')}
      </Text>
      <Group gap="xs" wrap="nowrap">
        <Box style={{ flex: 1, minWidth: 0 }}>
          <Code block fz="lg" ta="center" data-testid="academy-join-code">
            {code}
          </Code>
        </Box>
        <Tooltip label={t('form.copyCode')}>
          <ActionIcon
            variant="light"
            size="lg"
            color={copied ? 'green' : undefined}
            onClick={() => void copy()}
            aria-label={t('form.copyCode')}
            data-testid="academy-join-code-copy"
            data-copied={copied || undefined}
          >
            <Icon name={copied ? 'check' : 'content_copy'} size={20} />
          </ActionIcon>
        </Tooltip>
      </Group>
    </Stack>
  );
}
