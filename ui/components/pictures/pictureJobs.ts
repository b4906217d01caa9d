import { create } from 'zustand';
import { releasePictureUrl } from '@/utils/imageCrop';

export type PictureJobPhase = 'uploading' | 'deleting';

export interface PictureJob {
  phase: PictureJobPhase;
  /** The new picture shown while it uploads; none while deleting. */
  preview: string | null;
}

interface PictureJobsState {
  jobs: Record<string, PictureJob>;
  start(key: string, job: PictureJob): void;
  finish(key: string): void;
}

/**
 * Uploads and deletions in progress, by picture (an academy's logo, the user's photo). They
 * outlive the screen that started them: the cropper replaces that screen while the picture is
 * chosen, and the upload runs on when the screen comes back.
 */
export const usePictureJobs = create<PictureJobsState>()((set, get) => ({
  jobs: {},
  start: (key, job) => {
    const previous = get().jobs[key];
    if (previous?.preview && previous.preview !== job.preview) releasePictureUrl(previous.preview);
    set((state) => ({ jobs: { ...state.jobs, [key]: job } }));
  },
  finish: (key) => {
    const job = get().jobs[key];
    if (!job) return;
    releasePictureUrl(job.preview);
    set((state) => {
      const jobs = { ...state.jobs };
      delete jobs[key];
      return { jobs };
    });
  },
}));

export const usePictureJob = (key: string) => usePictureJobs((state) => state.jobs[key] ?? null);
