import { Box, CloseButton, Group } from '@mantine/core';
import { useMediaQuery } from '@mantine/hooks';
import { useEffect, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { MOBILE_MAX_WIDTH } from '@/constants/layout';

/**
 * Escape belongs to the dialog the user is in: the one holding the focus (an alert raised over
 * this screen traps it), else the modal screen opened last. A dialog still fading out after it
 * closed has given the focus back, so it never keeps the key from the screen that replaced it.
 */
function ownsEscape(own: HTMLElement | null, target: EventTarget | null): boolean {
  if (!own) return false;
  const holder = target instanceof Element ? target.closest('[aria-modal="true"]') : null;
  if (holder) return holder === own;
  const screens = document.querySelectorAll('[data-modal-frame]');
  return screens[screens.length - 1] === own;
}

/** One Escape press closes one modal screen, even when closing lets another become the top. */
const handledEscapes = new WeakSet<Event>();

/**
 * A modal screen: on a wide window a centred panel min(850 px, 90 %) wide, as high as its content
 * up to 90 % of the window (then its content scrolls), over a dark backdrop; on a phone the whole
 * window. Escape and the close button call `onClose`.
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

  const dialogRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || handledEscapes.has(event)) return;
      if (!ownsEscape(dialogRef.current, event.target)) return;
      handledEscapes.add(event);
      onClose();
    };
    // Capturing looks at the dialogs before an alert above has had the chance to close itself.
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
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
        ref={dialogRef}
        data-modal-frame
        role="dialog"
        aria-modal="true"
        aria-label={label}
        bg="var(--mantine-color-body)"
        style={{
          width: isMobile ? '100%' : 'min(850px, 90%)',
          height: isMobile ? '100%' : undefined,
          maxHeight: isMobile ? undefined : '90%',
          borderRadius: isMobile ? 0 : 16,
          display: 'flex',
          flexDirection: 'column',
          overflow: 'hidden',
        }}
      >
        <Group justify="flex-end" p="xs">
          <CloseButton aria-label={t('buttons.close')} onClick={onClose} />
        </Group>
        <Box px="lg" pb="lg" style={{ flex: isMobile ? 1 : '0 1 auto', minHeight: 0, overflowY: 'auto' }}>
          {children}
        </Box>
      </Box>
    </Box>
  );
}
