import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { AlertHost } from '@/components/feedback/AlertHost';
import { renderWithProviders } from '@/components/testing/render';
import { showAlert } from '@/lib/alerts';

afterEach(cleanup);

const pressEscape = () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });

/** A modal screen that can open a second one over itself, as the address form opens the place search. */
function Screens({ onOuterClose, onInnerClose }: { onOuterClose(): void; onInnerClose(): void }) {
  const [inner, setInner] = useState(true);
  return (
    <ModalFrame label="Address" onClose={onOuterClose}>
      <p>address form</p>
      {inner && (
        <ModalFrame
          label="Search"
          onClose={() => {
            onInnerClose();
            setInner(false);
          }}
        >
          <p>place search</p>
        </ModalFrame>
      )}
    </ModalFrame>
  );
}

describe('Escape over modal screens', () => {
  it('closes an alert raised over the screen first, and the screen only on the next press', async () => {
    const closed = vi.fn();
    renderWithProviders(
      <>
        <AlertHost />
        <ModalFrame label="Crop" onClose={closed}>
          <p>cropper</p>
        </ModalFrame>
      </>,
    );
    act(() => showAlert({ title: 'Upload failed' }));
    await screen.findByText('Upload failed');

    pressEscape();
    // The alert leaves once its fade has ended; until then it is still the dialog on top.
    await waitFor(() => expect(document.querySelectorAll('[aria-modal="true"]')).toHaveLength(1));
    expect(closed).not.toHaveBeenCalled();

    pressEscape();
    expect(closed).toHaveBeenCalledTimes(1);
  });

  it('is not held back by a dialog still fading out after it gave the focus back', () => {
    const closed = vi.fn();
    renderWithProviders(
      <>
        <ModalFrame label="Crop" onClose={closed}>
          <p>cropper</p>
        </ModalFrame>
        {/* The picture menu that opened the cropper, on its way out. */}
        <section role="dialog" aria-modal="true" aria-label="Academy logo" />
      </>,
    );
    (document.activeElement as HTMLElement | null)?.blur();
    pressEscape();
    expect(closed).toHaveBeenCalledTimes(1);
  });

  it('closes only the screen on top when one is opened over another', async () => {
    const outer = vi.fn();
    const inner = vi.fn();
    renderWithProviders(<Screens onOuterClose={outer} onInnerClose={inner} />);
    pressEscape();
    expect(inner).toHaveBeenCalledTimes(1);
    expect(outer).not.toHaveBeenCalled();
    await waitFor(() => expect(screen.queryByText('place search')).toBeNull());

    pressEscape();
    expect(outer).toHaveBeenCalledTimes(1);
  });
});
