import { create } from 'zustand';
import type { RuleFormValues } from '@/components/classes/ruleForm';

/**
 * The rule form's values live outside the form: a picker opened from it may replace the screen
 * the form is drawn over, and its choice must still reach the values once the form is back.
 */
interface RuleFormDraftState {
  /** "new", or the id of the rule being edited. */
  key: string | null;
  values: RuleFormValues | null;
  start(key: string, values: RuleFormValues): void;
  patch(change: Partial<RuleFormValues>): void;
  clear(): void;
}

export const useRuleFormDraftStore = create<RuleFormDraftState>()((set) => ({
  key: null,
  values: null,
  start: (key, values) => set({ key, values }),
  patch: (change) => set((state) => (state.values ? { values: { ...state.values, ...change } } : {})),
  clear: () => set({ key: null, values: null }),
}));
