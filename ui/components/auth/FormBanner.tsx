import { Alert } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';

/** The failure of a form's last submission, above the form. */
export function FormBanner({ message }: { message: string | null }) {
  const { t } = useTranslation('common');
  if (!message) return null;
  return (
    <Alert
      color="red"
      variant="light"
      title={t('errors.title')}
      icon={<Icon name="error" size={20} />}
      role="alert"
    >
      {message}
    </Alert>
  );
}
