import { Box, CloseButton, Group, ScrollArea } from '@mantine/core';
import { useMediaQuery } from '@mantine/hooks';
import { useEffect, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { MOBILE_MAX_WIDTH } from '@/constants/layout';

/**
 * A modal screen: on a wide window a centred panel min(850 px, 90 %) wide and 90 % high over a
 * dark backdrop; on a phone the whole window. Escape and the close button call `onClose`.
 */
export function ModalFrame({
  children,
  onClose,
  label,
}: {
  children: ReactNode;
  onClose(): void;
  label: string;
}) {
  const { t } = useTranslation('common');
  const isMobile = useMediaQuery(`(max-width: ${MOBILE_MAX_WIDTH - 0.02}px)`, false, {
    getInitialValueInEffect: false,
  });

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  return (
    <Box
      style={{
        position: 'fixed',
        inset: 0,
        zIndex: 200,
        background: 'rgba(0,0,0,0.7)',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
      onClick={(event) => event.target === event.currentTarget && onClose()}
    >
      <Box
        role="dialog"
        aria-modal="true"
        aria-label={label}
        bg="var(--mantine-color-body)"
        style={{
          width: isMobile ? '100%' : 'min(850px, 90%)',
          height: isMobile ? '100%' : '90%',
          borderRadius: isMobile ? 0 : 16,
          display: 'flex',
          flexDirection: 'column',
          overflow: 'hidden',
        }}
      >
        <Group justify="flex-end" p="xs">
          <CloseButton aria-label={t('buttons.close')} onClick={onClose} />
        </Group>
        <ScrollArea style={{ flex: 1 }} px="lg" pb="lg">
          {children}
        </ScrollArea>
      </Box>
    </Box>
  );
}
