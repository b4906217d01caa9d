import type { UserClassesOptions } from '@/services/classTypes';

type Id = number | null | undefined;

/** Query keys of classes and recurrence rules; the refreshes after a change match on their prefixes. */
export const classKeys = {
  /** Every class list and single class: "classes" is refreshed after most changes. */
  all: () => ['classes'] as const,
  academy: (academyId: Id, startDate?: string, endDate?: string, perPage?: number) =>
    ['classes', 'academy', academyId, startDate, endDate, perPage] as const,
  everyAcademy: () => ['classes', 'all'] as const,
  detail: (academyId: Id, classId: Id) => ['classes', academyId, classId] as const,
  recurrenceRules: (academyId: Id) => ['recurrence-rules', academyId] as const,
  /** Refreshed by auto-enrolment changes, read by the auto-enrolment screen. */
  recurrenceRule: (academyId: Id) => ['recurrence-rule', academyId] as const,
  ownerRecurrenceRules: (academyId: Id) => ['owner-recurrence-rules', academyId] as const,
  ownerClassesAll: () => ['owner-classes'] as const,
  ownerClasses: (academyId: Id) => ['owner-classes', academyId] as const,
  ownerClassesPaginated: (academyId: Id, pageSize: number, ratedFilter?: string) =>
    ['owner-classes-paginated', academyId, pageSize, ratedFilter] as const,
  byRule: (academyId: Id, ruleId: Id) => ['classes-by-rule', academyId, ruleId] as const,
  userClasses: (academyId: Id, userId: Id, filters: UserClassesOptions) =>
    ['user-classes', academyId, userId, filters] as const,
  assistantProfessors: (classId: Id) => ['assistant-professors', classId] as const,
  autoEnrollStudents: (academyId: Id, ruleId: Id) => ['auto-enroll-students', academyId, ruleId] as const,
  /** Read by the class detail, the day lists and the materials of a class. */
  courseData: (classId: Id) => ['course-data', classId] as const,
  classesForDate: () => ['classes-for-date'] as const,
  classMaterials: (classId: Id) => ['class-materials', classId] as const,
};
