import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AcademyPhotoManager } from '@/components/pictures/AcademyPhotoManager';
import { usePictureJobs } from '@/components/pictures/pictureJobs';
import { ProfilePhotoManager } from '@/components/pictures/ProfilePhotoManager';
import { renderWithProviders, setUpScreenTests } from '@/components/testing/render';
import { setAlertPresenter, type AlertRequest } from '@/lib/alerts';
import { analytics } from '@/lib/analytics';
import type { Academy } from '@/services/academiesApi';
import type { User } from '@/services/authApi';
import { useImageCropperStore } from '@/stores/imageCropperStore';
import { resizeImage } from '@/utils/imageCrop';
import { NotAPictureError, pickPicture } from '@/utils/picturePicker';

const fakes = vi.hoisted(() => ({
  navigate: vi.fn(),
  uploadLogo: vi.fn(),
  removeLogo: vi.fn(),
  uploadPhoto: vi.fn(),
  removePhoto: vi.fn(),
}));

vi.mock('@tanstack/react-router', () => ({ useRouter: () => ({ navigate: fakes.navigate }) }));
vi.mock('@/hooks/academies/useAcademyPictures', () => ({
  useUploadAcademyPhoto: () => ({ mutateAsync: fakes.uploadLogo }),
  useDeleteAcademyPhoto: () => ({ mutateAsync: fakes.removeLogo }),
}));
vi.mock('@/hooks/profile/useProfilePhoto', () => ({
  useUploadProfilePhoto: () => ({ mutateAsync: fakes.uploadPhoto }),
  useDeleteProfilePhoto: () => ({ mutateAsync: fakes.removePhoto }),
}));
vi.mock('@/utils/picturePicker', async (original) => ({
  ...(await original<typeof import('@/utils/picturePicker')>()),
  pickPicture: vi.fn(),
}));
vi.mock('@/utils/imageCrop', () => ({ resizeImage: vi.fn(), releasePictureUrl: vi.fn() }));

const LOGO = 'https://pictures.example/logo.jpg';
const PHOTO = 'https://pictures.example/photo.jpg';
const academy = (picture: string | null) =>
  ({ id: 7, name: 'Dojo Lumière', profilePictureUrl: picture }) as Academy;
const user = (picture?: string) =>
  ({
    id: 5,
    email: 'ana@example.test',
    firstName: 'Ana',
    lastName: 'Silva',
    profilePictureUrl: picture,
  }) as User;

let alerts: AlertRequest[];
let restoreAlerts: () => void;

setUpScreenTests();

beforeEach(() => {
  alerts = [];
  restoreAlerts = setAlertPresenter((request) => alerts.push(request));
  vi.mocked(pickPicture).mockResolvedValue('blob:picked');
  vi.mocked(resizeImage).mockResolvedValue('blob:resized');
  // The cropper screen, opened by the navigation, confirms a crop at once.
  fakes.navigate.mockImplementation(() => useImageCropperStore.getState().onCrop?.('blob:cropped'));
  vi.spyOn(analytics, 'track');
});

afterEach(() => {
  restoreAlerts();
  for (const fake of [...Object.values(fakes), vi.mocked(pickPicture), vi.mocked(resizeImage)])
    fake.mockReset();
  useImageCropperStore.getState().close();
  usePictureJobs.setState({ jobs: {} });
});

/** A promise the test settles when it wants. */
function pending<T>() {
  let settle!: { resolve(value: T): void; reject(error: unknown): void };
  const promise = new Promise<T>((resolve, reject) => (settle = { resolve, reject }));
  return { promise, ...settle };
}

/** The alert's button with that text. */
const button = (alert: AlertRequest | undefined, text: string) =>
  alert?.buttons?.find((candidate) => candidate.text === text);
/** Does `step` and lets what it started run on until it waits for the test. */
const settled = (step: () => void) =>
  act(async () => {
    step();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
const press = (testId: string) => settled(() => fireEvent.click(screen.getByTestId(testId)));
const choose = (alert: AlertRequest | undefined, text: string) =>
  settled(() => button(alert, text)?.onPress?.());
const logoShown = () => screen.queryByTestId('academy-logo-image')?.getAttribute('src') ?? null;
const photoShown = () =>
  screen.getByTestId('profile-photo-image').querySelector('img')?.getAttribute('src') ?? null;

describe('the academy logo', () => {
  it('without a logo shows the initials and picks at once; the crop shows while it uploads', async () => {
    const upload = pending<Academy | null>();
    fakes.uploadLogo.mockReturnValue(upload.promise);
    renderWithProviders(<AcademyPhotoManager academy={academy(null)} />);
    expect(screen.getByTestId('academy-logo').textContent).toContain('DL');
    screen.getByText('Tap to edit the logo');

    await press('academy-logo');
    expect(alerts).toEqual([]);
    expect(fakes.navigate).toHaveBeenCalledWith({ to: '/image-cropper' });
    expect(resizeImage).toHaveBeenCalledWith('blob:cropped', 300, 300, 0.8);
    expect(fakes.uploadLogo).toHaveBeenCalledWith('blob:resized');
    expect(logoShown()).toBe('blob:resized');
    screen.getByText('Uploading...');
    expect(screen.getByTestId('academy-logo').getAttribute('aria-busy')).toBe('true');

    await settled(() => upload.resolve(null));
    expect(logoShown()).toBeNull();
    screen.getByText('Tap to edit the logo');
    expect(analytics.track).toHaveBeenCalledWith('academy_logo_updated', { academy_id: 7 });
  });

  it('with a logo offers to change or delete it, and keeps it shown until the deletion is done', async () => {
    const removal = pending<null>();
    fakes.removeLogo.mockReturnValue(removal.promise);
    renderWithProviders(<AcademyPhotoManager academy={academy(LOGO)} />);
    await press('academy-logo');
    expect(alerts).toEqual([
      {
        title: 'Academy logo',
        message: 'Choose an action',
        buttons: [
          { text: 'Edit logo', onPress: expect.any(Function) },
          { text: 'Delete logo', style: 'destructive', onPress: expect.any(Function) },
          { text: 'Cancel', style: 'cancel' },
        ],
      },
    ]);

    await choose(alerts[0], 'Delete logo');
    expect(alerts[1]).toEqual({
      title: 'Delete logo',
      message: 'Are you sure you want to delete the academy logo?',
      buttons: [
        { text: 'Cancel', style: 'cancel' },
        { text: 'Delete', style: 'destructive', onPress: expect.any(Function) },
      ],
    });
    expect(fakes.removeLogo).not.toHaveBeenCalled();

    await choose(alerts[1], 'Delete');
    expect(fakes.removeLogo).toHaveBeenCalled();
    expect(logoShown()).toBe(LOGO);
    screen.getByText('Deleting...');
    await settled(() => removal.resolve(null));
    screen.getByText('Tap to edit the logo');
  });

  it('tells a failed deletion in fixed French words when the failure has none', async () => {
    fakes.removeLogo.mockRejectedValue(new Error(''));
    renderWithProviders(<AcademyPhotoManager academy={academy(LOGO)} />);
    await press('academy-logo');
    await choose(alerts[0], 'Delete logo');
    await choose(alerts[1], 'Delete');
    expect(alerts[2]).toEqual({
      title: 'Erreur',
      message: 'Une erreur est survenue lors de la suppression.',
    });
    expect(logoShown()).toBe(LOGO);
  });

  it('tells a failed upload with its own message and goes back to the stored logo', async () => {
    fakes.uploadLogo.mockRejectedValue(new Error('Upload failed: 413'));
    renderWithProviders(<AcademyPhotoManager academy={academy(LOGO)} />);
    await press('academy-logo');
    await choose(alerts[0], 'Edit logo');
    expect(alerts[1]).toEqual({ title: 'Upload error', message: 'Upload failed: 413' });
    expect(logoShown()).toBe(LOGO);
    expect(analytics.track).not.toHaveBeenCalled();
  });

  it('says so when the chosen file is not a picture', async () => {
    vi.mocked(pickPicture).mockRejectedValue(new NotAPictureError());
    renderWithProviders(<AcademyPhotoManager academy={academy(null)} />);
    await press('academy-logo');
    expect(alerts).toEqual([
      { title: 'Upload error', message: 'The chosen file is not a picture that can be used.' },
    ]);
    expect(fakes.uploadLogo).not.toHaveBeenCalled();
  });

  it('without the edit button cannot be pressed and has no hint', async () => {
    renderWithProviders(<AcademyPhotoManager academy={academy(null)} showEditButton={false} />);
    await press('academy-logo');
    expect(pickPicture).not.toHaveBeenCalled();
    expect(screen.queryByText('Tap to edit the logo')).toBeNull();
  });
});

describe('the profile photo', () => {
  it('without a photo picks at once, uploads at 350 px and records it', async () => {
    fakes.uploadPhoto.mockResolvedValue({ ...user(), profilePictureUrl: undefined });
    renderWithProviders(<ProfilePhotoManager user={user()} />);
    screen.getByText('Tap to edit');
    await press('profile-photo');
    expect(resizeImage).toHaveBeenCalledWith('blob:cropped', 350, 350, 0.8);
    expect(fakes.uploadPhoto).toHaveBeenCalledWith('blob:resized');
    expect(analytics.track).toHaveBeenCalledWith('profile_photo_updated');
    expect(alerts).toEqual([]);
  });

  it('with a photo offers to change or delete it, and hides it as soon as the deletion starts', async () => {
    const removal = pending<void>();
    fakes.removePhoto.mockReturnValue(removal.promise);
    renderWithProviders(<ProfilePhotoManager user={user(PHOTO)} />);
    expect(photoShown()).toBe(PHOTO);
    await press('profile-photo');
    expect(alerts).toEqual([
      {
        title: 'Profile photo',
        buttons: [
          { text: 'Edit photo', onPress: expect.any(Function) },
          { text: 'Delete photo', style: 'destructive', onPress: expect.any(Function) },
          { text: 'Cancel', style: 'cancel' },
        ],
      },
    ]);
    expect('message' in alerts[0]).toBe(false);

    await choose(alerts[0], 'Delete photo');
    expect(alerts[1]).toEqual({
      title: 'Delete photo',
      message: 'Are you sure you want to delete your profile photo?',
      buttons: [
        { text: 'Cancel', style: 'cancel' },
        { text: 'Delete', style: 'destructive', onPress: expect.any(Function) },
      ],
    });
    await choose(alerts[1], 'Delete');
    expect(photoShown()).toBeNull();
    screen.getByText('Deleting...');

    await settled(() => removal.reject(new Error('')));
    expect(alerts[2]).toEqual({
      title: 'Deletion error',
      message: 'An error occurred while deleting the photo.',
    });
    expect(photoShown()).toBe(PHOTO);
  });

  it('tells a failed upload in its own words when the failure has none', async () => {
    fakes.uploadPhoto.mockRejectedValue(new Error(''));
    renderWithProviders(<ProfilePhotoManager user={user()} />);
    await press('profile-photo');
    expect(alerts).toEqual([
      { title: 'Upload error', message: 'An error occurred while uploading the photo.' },
    ]);
  });

  it('says so when the chosen file is not a picture', async () => {
    vi.mocked(pickPicture).mockRejectedValue(new NotAPictureError());
    renderWithProviders(<ProfilePhotoManager user={user()} />);
    await press('profile-photo');
    expect(alerts).toEqual([
      { title: 'Upload error', message: 'The chosen file is not a picture that can be used.' },
    ]);
  });

  it('not editable: no badge, no hint, no picker', async () => {
    renderWithProviders(<ProfilePhotoManager user={user(PHOTO)} editable={false} />);
    await press('profile-photo');
    expect(alerts).toEqual([]);
    expect(screen.queryByText('Tap to edit')).toBeNull();
    expect(screen.getByTestId('profile-photo').querySelector('.material-icons')).toBeNull();
  });
});
