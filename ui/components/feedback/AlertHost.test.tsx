import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AlertHost } from '@/components/feedback/AlertHost';
import { renderWithProviders } from '@/components/testing/render';
import { showAlert } from '@/lib/alerts';

afterEach(cleanup);

describe('in-page alerts', () => {
  it('shows one alert at a time, the next once the previous has closed, and runs the pressed button', async () => {
    const confirmed = vi.fn();
    renderWithProviders(<AlertHost />);
    act(() => {
      showAlert({
        title: 'Delete the class?',
        buttons: [
          { text: 'Cancel', style: 'cancel' },
          { text: 'Delete', style: 'destructive', onPress: confirmed },
        ],
      });
      showAlert({ title: 'Class deleted' });
    });

    await screen.findByText('Delete the class?');
    expect(screen.queryByText('Class deleted')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(confirmed).toHaveBeenCalledOnce();
    await screen.findByText('Class deleted');
    await waitFor(() => expect(screen.queryByText('Delete the class?')).toBeNull());
  });
});
