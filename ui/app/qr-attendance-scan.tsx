import { Alert, Button, Group, Stack, Text, TextInput } from '@mantine/core';
import { createFileRoute, useNavigate } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { extractTokenFromQRData } from '@/services/qrAttendanceApi';

export const Route = createFileRoute('/qr-attendance-scan')({
  staticData: { modal: true },
  component: QRScanScreen,
});

/** No camera on the desktop: the student pastes the code or the link a phone would have read. */
function QRScanScreen() {
  const { t } = useTranslation('classes');
  const close = useCloseModal();
  const navigate = useNavigate();
  const [text, setText] = useState('');
  const [refused, setRefused] = useState(false);

  const submit = () => {
    const token = extractTokenFromQRData(text);
    if (!token) {
      setRefused(true);
      return;
    }
    void navigate({ to: '/validate-attendance', search: { token }, replace: true });
  };

  return (
    <ModalFrame onClose={close} label={t('qrAttendance.scan.title')}>
      <Stack gap="md">
        <Alert color="yellow" title={t('qrAttendance.scan.webUnavailable')}>
          {t('qrAttendance.scan.webUseMobile')}
        </Alert>
        <form
          onSubmit={(event) => {
            event.preventDefault();
            submit();
          }}
        >
          <Stack gap="sm">
            <TextInput
              label={t('qrAttendance.scan.pasteLabel')}
              placeholder={t('qrAttendance.scan.pastePlaceholder')}
              value={text}
              onChange={(event) => {
                setText(event.currentTarget.value);
                setRefused(false);
              }}
              error={refused ? t('qrAttendance.scan.invalidCode') : undefined}
              data-testid="qr-scan-input"
            />
            <Group justify="space-between">
              <Button variant="default" onClick={close}>
                {t('attendanceModal.buttons.back')}
              </Button>
              <Button type="submit" disabled={text.trim() === ''} data-testid="qr-scan-submit">
                {t('qrAttendance.scan.validate')}
              </Button>
            </Group>
          </Stack>
        </form>
        <Text size="xs" c="dimmed">
          {t('qrAttendance.scan.pasteHint')}
        </Text>
      </Stack>
    </ModalFrame>
  );
}
