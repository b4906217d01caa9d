export * from '@/utils/recurrence/types';
export * from '@/utils/recurrence/expand';
export * from '@/utils/recurrence/merge';
export * from '@/utils/recurrence/texts';
export * from '@/utils/recurrence/ruleOrder';
export * from '@/utils/recurrence/rulePreview';
