import { create } from 'zustand';

/** A graduation typed during sign-up, created for the new user once the account exists. */
export interface SignupGraduation {
  id: string;
  sportId: number;
  sportSlug: string;
  sportName: string;
  gradeName: string;
  beltColor: string;
  stripes: number;
  dateAwarded: string;
  awardedBy: string;
  notes: string;
}

interface SignupGraduationsState {
  graduations: SignupGraduation[];
  add(graduation: Omit<SignupGraduation, 'id'>): void;
  remove(id: string): void;
  clear(): void;
}

let nextId = 0;

/** Lives only as long as the page: nothing typed here is stored before the account exists. */
export const useSignupGraduationsStore = create<SignupGraduationsState>()((set) => ({
  graduations: [],
  add: (graduation) =>
    set((state) => ({ graduations: [...state.graduations, { ...graduation, id: `signup-${++nextId}` }] })),
  remove: (id) => set((state) => ({ graduations: state.graduations.filter((entry) => entry.id !== id) })),
  clear: () => set({ graduations: [] }),
}));

/** The belt sent with the account: the one of the most recently awarded graduation. */
export function latestBeltColor(graduations: SignupGraduation[]): string {
  let latest: SignupGraduation | undefined;
  for (const entry of graduations) {
    if (!latest || Date.parse(entry.dateAwarded) > Date.parse(latest.dateAwarded)) latest = entry;
  }
  return latest?.beltColor ?? '';
}
