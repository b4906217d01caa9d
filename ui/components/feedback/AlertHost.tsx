import { Button, Group, Text } from '@mantine/core';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { setAlertPresenter, type AlertButton, type AlertRequest } from '@/lib/alerts';
import { LazyModal } from '@/components/feedback/LazyModal';

/**
 * Draws the in-page alerts one at a time: a request made while one is open waits its turn, so
 * a chain of confirmations shows each once the previous one has closed.
 */
export function AlertHost() {
  const { t } = useTranslation('common');
  const [queue, setQueue] = useState<AlertRequest[]>([]);

  useEffect(() => setAlertPresenter((request) => setQueue((waiting) => [...waiting, request])), []);

  const current = queue[0];
  const buttons: AlertButton[] = current?.buttons?.length ? current.buttons : [{ text: t('buttons.ok') }];

  const close = (button?: AlertButton) => {
    setQueue((waiting) => waiting.slice(1));
    button?.onPress?.();
  };
  const cancelButton = buttons.find((button) => button.style === 'cancel');

  return (
    <LazyModal
      opened={!!current}
      onClose={() => close(cancelButton ?? (buttons.length === 1 ? buttons[0] : undefined))}
      title={<Text fw={700}>{current?.title}</Text>}
      centered
      trapFocus
      zIndex={3000}
    >
      {current?.message && <Text mb="md">{current.message}</Text>}
      <Group justify="flex-end" gap="sm">
        {buttons.map((button, index) => (
          <Button
            key={`${button.text}-${index}`}
            variant={button.style === 'cancel' ? 'default' : 'filled'}
            color={button.style === 'destructive' ? 'red' : undefined}
            onClick={() => close(button)}
            data-autofocus={index === buttons.length - 1 ? true : undefined}
          >
            {button.text}
          </Button>
        ))}
      </Group>
    </LazyModal>
  );
}
