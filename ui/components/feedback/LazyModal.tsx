import type { ModalProps } from '@mantine/core';
import { lazy, Suspense, useState } from 'react';

// The dialog and everything it brings (scroll area, transitions, focus trap) are not needed to
// draw a first screen: they load the first time a dialog of the frame actually opens.
const Modal = lazy(() => import('@/components/feedback/modalComponent'));

/** Mantine's modal, loaded on first opening and kept mounted from then on for its transitions. */
export function LazyModal(props: ModalProps) {
  const [wanted, setWanted] = useState(props.opened);
  if (props.opened && !wanted) setWanted(true);
  if (!wanted) return null;
  return (
    <Suspense fallback={null}>
      <Modal {...props} />
    </Suspense>
  );
}
