import { Button, Center, Group, Loader, Stack, Switch, Textarea, TextInput, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import {
  addressFormBody,
  addressFormErrors,
  addressFormValues,
  type AddressFormValues,
} from '@/components/addresses/addressForm';
import { FormBanner } from '@/components/auth/FormBanner';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { GooglePlacesAutocomplete } from '@/components/places/GooglePlacesAutocomplete';
import { useAcademyAddresses } from '@/hooks/addresses/useAcademyAddresses';
import { useCreateAddress, useUpdateAddress } from '@/hooks/addresses/useAddressMutations';
import { showAlert } from '@/lib/alerts';
import type { AcademyAddress } from '@/services/academiesApi';
import { useActiveAcademyId } from '@/stores/profileStore';

const readAddressFormSearch = (search: Record<string, unknown>): { id?: number } => {
  const id = Number(search.id);
  return search.id != null && Number.isInteger(id) && id > 0 ? { id } : {};
};

export const Route = createFileRoute('/address-form')({
  staticData: { modal: true },
  validateSearch: readAddressFormSearch,
  component: AddressFormScreen,
});

/** Creates a place of the current academy, or edits one (query `id`). */
function AddressFormScreen() {
  const { t } = useTranslation('common');
  const { id } = useModalSearch(readAddressFormSearch);
  const close = useCloseModal('/');
  const academyId = useActiveAcademyId();
  const addresses = useAcademyAddresses(id ? academyId : null);
  const address = id ? addresses.data?.find((entry) => entry.id === id) : undefined;
  const title = t(id ? 'addressForm.title.edit' : 'addressForm.title.new');

  let content;
  if (academyId === null) content = <FormBanner message={t('addressForm.errors.noAcademy')} />;
  else if (id && addresses.isPending)
    content = (
      <Center py="xl">
        <Loader />
      </Center>
    );
  else if (id && addresses.isError) content = <FormBanner message={addresses.error.message} />;
  else if (id && !address) content = <FormBanner message={t('addressForm.errors.notFound')} />;
  else content = <AddressForm key={id ?? 'new'} academyId={academyId} address={address} onDone={close} />;

  return (
    <ModalFrame onClose={close} label={title}>
      <Stack gap="md">
        <Title order={3}>{title}</Title>
        {content}
      </Stack>
    </ModalFrame>
  );
}

function AddressForm({
  academyId,
  address,
  onDone,
}: {
  academyId: number;
  address?: AcademyAddress;
  onDone(): void;
}) {
  const { t } = useTranslation('common');
  const create = useCreateAddress();
  const update = useUpdateAddress();
  const [values, setValues] = useState<AddressFormValues>(() => addressFormValues(address));
  const [errors, setErrors] = useState<{ name?: string; place?: string }>({});
  const busy = create.isPending || update.isPending;

  const set = <K extends keyof AddressFormValues>(key: K, value: AddressFormValues[K]) => {
    setValues((previous) => ({ ...previous, [key]: value }));
    if (key === 'name' || key === 'place') setErrors((previous) => ({ ...previous, [key]: undefined }));
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const found = addressFormErrors(values);
    setErrors(found);
    if (found.name || found.place) return;
    const data = addressFormBody(values);
    try {
      if (address) {
        await update.mutateAsync({ academyId, addressId: address.id, data });
        showAlert({
          title: t('success.title'),
          message: t('addressForm.success.updated'),
          buttons: [{ text: t('buttons.ok'), onPress: onDone }],
        });
      } else {
        await create.mutateAsync({ academyId, data });
        onDone();
      }
    } catch (error) {
      const fallback = t(address ? 'addressForm.errors.updateFailed' : 'addressForm.errors.createFailed');
      showAlert({ title: t('errors.title'), message: (error instanceof Error && error.message) || fallback });
    }
  };

  return (
    <form onSubmit={(event) => void submit(event)} noValidate data-testid="address-form">
      <Stack gap="md">
        <GooglePlacesAutocomplete
          label={t('addressForm.labels.address')}
          placeholder={t('addressForm.placeholders.searchAddress')}
          value={values.place}
          onChange={(place) => set('place', place)}
          error={errors.place ? t(errors.place) : undefined}
          disabled={busy}
        />
        <TextInput
          label={t('addressForm.labels.addressName')}
          placeholder={t('addressForm.placeholders.addressName')}
          value={values.name}
          maxLength={100}
          onChange={(event) => set('name', event.currentTarget.value)}
          error={errors.name ? t(errors.name) : undefined}
          disabled={busy}
        />
        <Textarea
          label={t('addressForm.labels.description')}
          placeholder={t('addressForm.placeholders.description')}
          value={values.description}
          maxLength={500}
          autosize
          minRows={2}
          onChange={(event) => set('description', event.currentTarget.value)}
          disabled={busy}
        />
        <Switch
          label={t('addressForm.labels.isPrimary')}
          checked={values.isPrimary}
          onChange={(event) => set('isPrimary', event.currentTarget.checked)}
          disabled={busy}
        />
        <Group justify="flex-end">
          <Button variant="default" onClick={onDone} disabled={busy}>
            {t('buttons.cancel')}
          </Button>
          <Button type="submit" loading={busy}>
            {t(address ? 'buttons.save' : 'buttons.create')}
          </Button>
        </Group>
      </Stack>
    </form>
  );
}
