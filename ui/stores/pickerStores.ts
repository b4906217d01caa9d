import { create } from 'zustand';
import type { PlacePrediction } from '@/services/places/types';

/**
 * A picker screen hands its choice back to the form that opened it through a one-slot
 * callback: the form registers, opens the picker, and the picker calls whatever is
 * registered then closes. Registering again replaces the previous callback, so a stale form
 * can never receive a later choice.
 */
interface PickerSlot<T> {
  callback: ((value: T) => void) | null;
  register(callback: (value: T) => void): void;
  clear(): void;
  /** Calls the registered callback, if any. */
  deliver(value: T): void;
}

function pickerSlot<T>() {
  return create<PickerSlot<T>>()((set, get) => ({
    callback: null,
    register: (callback) => set({ callback }),
    clear: () => set({ callback: null }),
    deliver: (value) => get().callback?.(value),
  }));
}

/** The address picker hands over an address id, or null for "no address". */
export const useAddressPickerStore = pickerSlot<number | null>();

/** The place search hands over the chosen suggestion with its details when they could be had. */
export const usePlacePickerStore = pickerSlot<PlacePrediction | null>();

/** A chosen member, with what the form that asked shows of him. */
export interface PickedMember {
  userId: number;
  firstName?: string | null;
  lastName?: string | null;
  profilePictureUrl?: string | null;
}

/** The professor picker hands over a member, or null for "No professor". */
export const useProfessorPickerStore = pickerSlot<PickedMember | null>();

/** The assistant picker hands over the whole chosen list. */
export const useAssistantPickerStore = pickerSlot<PickedMember[]>();

/** The sport filter hands over a sport id, or null for every sport. */
export const useSportPickerStore = pickerSlot<number | null>();
