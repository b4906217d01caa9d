import { Stack } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import type { ReactNode } from 'react';
import { analytics } from '@/lib/analytics';
import { showAlert } from '@/lib/alerts';
import { NotAPictureError } from '@/utils/picturePicker';
import { EditBadge, PictureCaption, PictureFrame } from './PictureFrame';
import { usePictureJob } from './pictureJobs';
import {
  choosePicture,
  deleteWithJob,
  messageOf,
  uploadWithPreview,
  type PictureFormat,
} from './pictureSequence';

/** What a picture manager says, in its own words. */
export interface PictureManagerTexts {
  /** Names the picture: the cropper's header, the frame's label and the menu's title. */
  title: string;
  /** Under the menu's title, when there is one. */
  menuMessage?: string;
  /** The menu's items. */
  change: string;
  remove: string;
  /** Closes the menu and the delete confirmation. */
  cancel: string;
  deleteTitle: string;
  deleteMessage: string;
  deleteAction: string;
  /** The alert when the upload failed: its title, and its message when the failure has none. */
  uploadFailedTitle: string;
  uploadFailedMessage: string;
  /** The same for a failed deletion. */
  deleteFailedTitle: string;
  deleteFailedMessage: string;
  /** Said, as an upload failure, when the chosen file is not a picture. */
  notAPicture: string;
  /** The caption under the picture while it uploads, while it is deleted, and else when it can be edited. */
  uploading: string;
  deleting: string;
  editHint: string;
}

interface PictureManagerFlow {
  /** The picture's key among the picture jobs: a job outlives the screen that started it. */
  jobKey: string;
  /** The stored picture's address, if any. */
  stored: string | null;
  /** Whether the stored picture goes away at once when its deletion starts. */
  hideWhileDeleting: boolean;
  /** Whether pressing the picture changes it; without it there is no edit hint. */
  editable: boolean;
  /** The crop frame and the size and quality the picture is sent at. */
  format: Omit<PictureFormat, 'title'>;
  /** Sends the chosen picture; the answer's picture is loaded before the preview goes away. */
  upload(localUri: string): Promise<{ profilePictureUrl?: string | null } | null>;
  remove(): Promise<unknown>;
  /** The analytics event, and its properties if any, recorded once an upload has succeeded. */
  uploadedEvent: Parameters<typeof analytics.track>;
  texts: PictureManagerTexts;
}

/**
 * Without a picture a press picks one; with one it offers to change or delete it. A new picture
 * is picked, cropped on the cropper screen, and shown while it uploads; a deletion asks for a
 * confirmation first. Failures are told in an alert. Returns the picture to show, whether a job
 * runs on it, the caption under it and what a press does.
 */
function usePictureManager({
  jobKey,
  stored,
  hideWhileDeleting,
  editable,
  format,
  upload,
  remove,
  uploadedEvent,
  texts,
}: PictureManagerFlow) {
  const router = useRouter();
  const job = usePictureJob(jobKey);
  const busy = job !== null;
  // An upload shows the new picture at once; a deletion may hide the stored one at once.
  const shown = job && (job.phase === 'uploading' || hideWhileDeleting) ? job.preview : stored;

  const uploadFailed = (error: unknown) =>
    showAlert({
      title: texts.uploadFailedTitle,
      message: messageOf(error) ?? texts.uploadFailedMessage,
    });

  const pickAndUpload = async () => {
    let local: string | null;
    try {
      local = await choosePicture(
        { ...format, title: texts.title },
        () => void router.navigate({ to: '/image-cropper' }),
      );
    } catch (error) {
      uploadFailed(error instanceof NotAPictureError ? new Error(texts.notAPicture) : error);
      return;
    }
    if (!local) return;
    const uploaded = await uploadWithPreview(
      jobKey,
      local,
      upload,
      (saved) => saved?.profilePictureUrl,
      uploadFailed,
    );
    if (uploaded) analytics.track(...uploadedEvent);
  };

  const confirmDelete = () =>
    showAlert({
      title: texts.deleteTitle,
      message: texts.deleteMessage,
      buttons: [
        { text: texts.cancel, style: 'cancel' },
        {
          text: texts.deleteAction,
          style: 'destructive',
          onPress: () =>
            void deleteWithJob(jobKey, remove, (error) =>
              showAlert({
                title: texts.deleteFailedTitle,
                message: messageOf(error) ?? texts.deleteFailedMessage,
              }),
            ),
        },
      ],
    });

  const press = () => {
    if (!stored) {
      void pickAndUpload();
      return;
    }
    showAlert({
      title: texts.title,
      ...(texts.menuMessage ? { message: texts.menuMessage } : {}),
      buttons: [
        { text: texts.change, onPress: () => void pickAndUpload() },
        // The confirmation waits for this alert to close: alerts show one at a time.
        { text: texts.remove, style: 'destructive', onPress: confirmDelete },
        { text: texts.cancel, style: 'cancel' },
      ],
    });
  };

  let caption: string | null = null;
  if (job?.phase === 'uploading') caption = texts.uploading;
  else if (job?.phase === 'deleting') caption = texts.deleting;
  else if (editable) caption = texts.editHint;

  return { shown, busy, caption, press };
}

/**
 * A picture the user presses to change or delete it (an academy's logo, the user's photo), with
 * the caption under it. The caller draws the picture, or what stands in for it, from the address
 * to show, and says the texts, the size and the shape.
 */
export function PictureManager({
  testId,
  frameTestId,
  size,
  height,
  radius,
  badgeIcon,
  children,
  ...flow
}: PictureManagerFlow & {
  /** The whole manager's test id, and the pressable frame's. */
  testId: string;
  frameTestId: string;
  size: number;
  /** The frame's height when it is not square. */
  height?: number;
  radius: number;
  /** The icon of the badge that says the picture can be changed. */
  badgeIcon: string;
  /** The picture at the address to show, or what stands in for it without one. */
  children(shown: string | null): ReactNode;
}) {
  const { shown, busy, caption, press } = usePictureManager(flow);
  return (
    <Stack gap={6} align="center" data-testid={testId}>
      <PictureFrame
        size={size}
        height={height}
        radius={radius}
        label={flow.texts.title}
        busy={busy}
        disabled={!flow.editable}
        onPress={press}
        testId={frameTestId}
        // A wide frame keeps a badge of a logo's size.
        badge={
          flow.editable ? (
            <EditBadge icon={badgeIcon} size={height === undefined ? size : Math.min(height, 140)} />
          ) : null
        }
      >
        {children(shown)}
      </PictureFrame>
      {caption && <PictureCaption text={caption} />}
    </Stack>
  );
}
