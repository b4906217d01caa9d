import { Button, Group, Stack, Text, TextInput } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { federationRule, licenseNumberProblem } from '@/components/sportRecords/licenseRules';
import { useDeleteLicense, useFederations, useUpsertLicense } from '@/hooks/sportRecords/useSportRecords';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';

interface LicenseFormSearch {
  userId?: number;
  federationSlug?: string;
  licenseId?: number;
  primaryIdentifier?: string;
  expiresAt?: string;
  federationName?: string;
}

const text = (value: unknown) =>
  typeof value === 'string' || typeof value === 'number' ? String(value) : undefined;

export const Route = createFileRoute('/federation-license-form')({
  validateSearch: (search: Record<string, unknown>): LicenseFormSearch => ({
    ...(Number(search.userId) > 0 ? { userId: Number(search.userId) } : {}),
    ...(text(search.federationSlug) ? { federationSlug: text(search.federationSlug) } : {}),
    ...(Number(search.licenseId) > 0 ? { licenseId: Number(search.licenseId) } : {}),
    ...(text(search.primaryIdentifier) ? { primaryIdentifier: text(search.primaryIdentifier) } : {}),
    ...(text(search.expiresAt) ? { expiresAt: text(search.expiresAt) } : {}),
    ...(text(search.federationName) ? { federationName: text(search.federationName) } : {}),
  }),
  component: LicenseFormScreen,
});

function LicenseFormScreen() {
  const { t } = useTranslation('federationLicenses');
  const search = Route.useSearch();
  const close = useCloseModal();
  const editing = search.licenseId !== undefined;
  return (
    <ModalFrame onClose={close} label={t(editing ? 'editLicense' : 'addLicense')}>
      {search.userId && search.federationSlug ? (
        <LicenseForm
          userId={search.userId}
          federationSlug={search.federationSlug}
          editing={editing}
          initialNumber={search.primaryIdentifier ?? ''}
          initialExpiry={search.expiresAt?.slice(0, 10) ?? ''}
          givenName={search.federationName}
          onDone={close}
        />
      ) : null}
    </ModalFrame>
  );
}

function LicenseForm({
  userId,
  federationSlug,
  editing,
  initialNumber,
  initialExpiry,
  givenName,
  onDone,
}: {
  userId: number;
  federationSlug: string;
  editing: boolean;
  initialNumber: string;
  initialExpiry: string;
  givenName?: string;
  onDone(): void;
}) {
  const { t } = useTranslation(['federationLicenses', 'common']);
  const federations = useFederations();
  const [number, setNumber] = useState(initialNumber);
  const [expiry, setExpiry] = useState(initialExpiry);
  const [touched, setTouched] = useState(false);
  const save = useUpsertLicense(userId, federationSlug);
  const remove = useDeleteLicense(userId, federationSlug);
  const rule = federationRule(federationSlug);
  const problem = licenseNumberProblem(federationSlug, number);
  const federationName =
    federations.data?.find((entry) => entry.slug === federationSlug)?.name ??
    givenName ??
    federationSlug.toUpperCase();
  const title = t(editing ? 'editLicense' : 'addLicense');

  const submit = () => {
    setTouched(true);
    if (problem) return;
    save.mutate(
      { primaryIdentifier: number, expiresAt: expiry || null },
      {
        onSuccess: () => {
          toast.success(t('toast.saved'));
          onDone();
        },
        onError: (error) => toast.error(t('toast.saveError'), error.message),
      },
    );
  };

  const confirmDelete = () =>
    showAlert({
      title: t('confirmDelete.title'),
      message: t('confirmDelete.message'),
      buttons: [
        { text: t('confirmDelete.cancel'), style: 'cancel' },
        {
          text: t('confirmDelete.confirm'),
          style: 'destructive',
          onPress: () =>
            remove.mutate(undefined, {
              onSuccess: () => {
                toast.success(t('toast.deleted'));
                onDone();
              },
              onError: (error) => toast.error(t('toast.deleteError'), error.message),
            }),
        },
      ],
    });

  return (
    <Stack gap="md" data-testid="license-form">
      <Text fw={700} size="lg">
        {title}
      </Text>
      <Text fw={600} data-testid="license-form-federation">
        {federationName}
      </Text>
      <TextInput
        label={t('fields.primaryIdentifier')}
        placeholder={t('fields.primaryIdentifierPlaceholder')}
        value={number}
        inputMode={rule.inputMode}
        maxLength={rule.maxLength + 1}
        onChange={(event) => {
          setNumber(event.currentTarget.value);
          setTouched(true);
        }}
        error={touched && problem ? t(problem) : undefined}
        required
        data-testid="license-number"
      />
      <Group align="flex-end" gap="xs" wrap="nowrap">
        <TextInput
          type="date"
          label={t('fields.expiresAt')}
          placeholder={t('fields.expiresAtPlaceholder')}
          value={expiry}
          onChange={(event) => setExpiry(event.currentTarget.value)}
          style={{ flex: 1 }}
          data-testid="license-expiry"
        />
        {expiry && (
          <Button variant="subtle" onClick={() => setExpiry('')}>
            {t('fields.expiresAtClear')}
          </Button>
        )}
      </Group>
      {!expiry && (
        <Text size="xs" c="dimmed" mt={-8}>
          {t('fields.expiresAtPlaceholder')}
        </Text>
      )}
      <Button
        onClick={submit}
        disabled={problem !== null}
        loading={save.isPending}
        data-testid="license-save"
      >
        {title}
      </Button>
      {editing && (
        <Button
          color="red"
          variant="outline"
          onClick={confirmDelete}
          loading={remove.isPending}
          data-testid="license-delete"
        >
          {t('confirmDelete.confirm')}
        </Button>
      )}
    </Stack>
  );
}
