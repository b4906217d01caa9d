import { useMutation, useQueryClient, type QueryClient, type QueryKey } from '@tanstack/react-query';
import { classKeys } from '@/hooks/classes/keys';
import { classesApi } from '@/services/classesApi';
import type {
  AssistantList,
  AutoEnrollStudent,
  Class,
  ClassBody,
  RecurrenceRuleBody,
} from '@/services/classTypes';
import type { OccurrenceStatus } from '@/utils/recurrence/types';

type Id = number | null | undefined;

function refresh(queryClient: QueryClient, keys: QueryKey[]) {
  return Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
}

/** A rule change, or a class created from a rule, shows in every list of the academy. */
function refreshRules(queryClient: QueryClient, academyId: Id) {
  return refresh(queryClient, [
    classKeys.recurrenceRules(academyId),
    classKeys.all(),
    classKeys.ownerRecurrenceRules(academyId),
    classKeys.ownerClasses(academyId),
  ]);
}

export function useCreateRecurrenceRule(academyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (body: RecurrenceRuleBody) => classesApi.createRecurrenceRule(academyId, body),
    onSuccess: () => refreshRules(queryClient, academyId),
  });
}

export function useUpdateRecurrenceRule(academyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ ruleId, body }: { ruleId: number; body: Partial<RecurrenceRuleBody> }) =>
      classesApi.updateRecurrenceRule(academyId, ruleId, body),
    onSuccess: () => refreshRules(queryClient, academyId),
  });
}

export function useDeleteRecurrenceRule(academyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (ruleId: number) => classesApi.deleteRecurrenceRule(academyId, ruleId),
    onSuccess: () => refreshRules(queryClient, academyId),
  });
}

export function useCreateClassFromRecurrence(academyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ ruleId, classDate }: { ruleId: number; classDate: string }) =>
      classesApi.createClassFromRecurrence(academyId, ruleId, classDate),
    onSuccess: () => refreshRules(queryClient, academyId),
  });
}

/** Every cached class list, with `change` applied to the class `classId`. */
function patchClassLists(queryClient: QueryClient, classId: number, change: Partial<Class>) {
  queryClient.setQueriesData<unknown>({ queryKey: classKeys.all() }, (cached: unknown) =>
    Array.isArray(cached)
      ? (cached as Class[]).map((cls) => (cls.id === classId ? { ...cls, ...change } : cls))
      : cached,
  );
}

export function useJoinClass() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (classId: number) => classesApi.joinClass(classId),
    onSuccess: (_, classId) => {
      patchClassLists(queryClient, classId, { is_enrolled: true, enrollment_status: 'booked' });
      return queryClient.invalidateQueries({ queryKey: classKeys.all() });
    },
  });
}

export function useLeaveClass() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (classId: number) => classesApi.leaveClass(classId),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: classKeys.all() }),
  });
}

export interface ClassUpdate {
  classId: number;
  body: ClassBody;
  /** A class of a rule goes through the rule's address. */
  ruleId?: number | null;
}

export function useUpdateClass(academyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ classId, body, ruleId }: ClassUpdate) =>
      ruleId !== null && ruleId !== undefined
        ? classesApi.updateClassFromRule(academyId, ruleId, classId, body)
        : classesApi.updateClass(classId, body),
    onSuccess: (_, { classId }) =>
      refresh(queryClient, [classKeys.all(), classKeys.classMaterials(classId), classKeys.ownerClassesAll()]),
  });
}

/**
 * A status change shows in the owner's list at once; the list is put back when the service
 * refuses, and read again either way.
 */
function useStatusChange<Vars extends { classId: number }>(
  academyId: Id,
  status: OccurrenceStatus,
  send: (vars: Vars) => Promise<void>,
) {
  const queryClient = useQueryClient();
  const key = classKeys.ownerClasses(academyId);
  return useMutation({
    mutationFn: send,
    onMutate: async ({ classId }: Vars) => {
      await queryClient.cancelQueries({ queryKey: key });
      const previous = queryClient.getQueryData<Class[]>(key);
      if (previous) {
        queryClient.setQueryData<Class[]>(
          key,
          previous.map((cls) => (cls.id === classId ? { ...cls, status } : cls)),
        );
      }
      return { previous };
    },
    onError: (_error, _vars, context) => {
      if (context?.previous) queryClient.setQueryData(key, context.previous);
    },
    onSettled: () => refresh(queryClient, [key, classKeys.all()]),
  });
}

export function useCancelClass(academyId: Id) {
  return useStatusChange(academyId, 'canceled', ({ classId, reason }: { classId: number; reason: string }) =>
    classesApi.cancelClass(classId, reason),
  );
}

export function useCancelClassFromRule(academyId: Id) {
  return useStatusChange(
    academyId,
    'canceled',
    ({ classId, ruleId, reason }: { classId: number; ruleId: number; reason?: string }) =>
      classesApi.cancelClassFromRule(academyId, ruleId, classId, reason),
  );
}

export function useReactivateClass(academyId: Id) {
  return useStatusChange(academyId, 'normal', ({ classId }: { classId: number }) =>
    classesApi.reactivateClass(classId),
  );
}

export function useDeleteClass(academyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (classId: number) => classesApi.deleteClass(classId),
    onSuccess: () => refresh(queryClient, [classKeys.all(), classKeys.ownerClasses(academyId)]),
  });
}

function useNoteChange<Vars>(academyId: Id, send: (vars: Vars) => Promise<unknown>) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: send,
    onSuccess: () => refresh(queryClient, [classKeys.all(), classKeys.ownerClasses(academyId)]),
  });
}

export function useAddClassNote(academyId: Id) {
  return useNoteChange(academyId, ({ classId, notes }: { classId: number; notes: string }) =>
    classesApi.updateClassNotes(classId, notes),
  );
}

export function useUpdateClassNote(academyId: Id) {
  return useNoteChange(
    academyId,
    ({ classId, noteId, notes }: { classId: number; noteId: number; notes: string }) =>
      classesApi.updateClassNoteById(classId, noteId, notes),
  );
}

export function useDeleteClassNote(academyId: Id) {
  return useNoteChange(academyId, ({ classId, noteId }: { classId: number; noteId: number }) =>
    classesApi.deleteClassNote(classId, noteId),
  );
}

function refreshAssistants(queryClient: QueryClient, academyId: Id, classId: number) {
  return refresh(queryClient, [
    classKeys.assistantProfessors(classId),
    classKeys.all(),
    classKeys.ownerClasses(academyId),
  ]);
}

export function useAddAssistantProfessors(academyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ classId, userIds }: { classId: number; userIds: number[] }) =>
      userIds.length === 1
        ? classesApi.addAssistantProfessor(classId, userIds[0])
        : classesApi.addAssistantProfessorsBulk(classId, userIds),
    onSuccess: (_, { classId }) => refreshAssistants(queryClient, academyId, classId),
  });
}

const assistantId = (assistant: { userId?: number | null; id?: number | null }) =>
  assistant.userId ?? assistant.id;

export function useRemoveAssistantProfessor(academyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ classId, userId }: { classId: number; userId: number }) =>
      classesApi.removeAssistantProfessor(classId, userId),
    onMutate: async ({ classId, userId }) => {
      const key = classKeys.assistantProfessors(classId);
      await queryClient.cancelQueries({ queryKey: key });
      const previous = queryClient.getQueryData<AssistantList>(key);
      if (previous) {
        const assistants = previous.assistants.filter((assistant) => assistantId(assistant) !== userId);
        if (assistants.length !== previous.assistants.length)
          queryClient.setQueryData<AssistantList>(key, { assistants, total: previous.total - 1 });
      }
      return { previous };
    },
    onError: (_error, { classId }, context) => {
      if (context?.previous)
        queryClient.setQueryData(classKeys.assistantProfessors(classId), context.previous);
    },
    onSettled: (_data, _error, { classId }) => refreshAssistants(queryClient, academyId, classId),
  });
}

function refreshAutoEnroll(queryClient: QueryClient, academyId: Id, ruleId: number) {
  return refresh(queryClient, [
    classKeys.autoEnrollStudents(academyId, ruleId),
    classKeys.recurrenceRule(academyId),
    classKeys.ownerRecurrenceRules(academyId),
  ]);
}

export function useAddAutoEnrollStudent(academyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ ruleId, userId }: { ruleId: number; userId: number }) =>
      classesApi.addAutoEnrollStudent(academyId, ruleId, userId),
    onSuccess: (_, { ruleId }) => refreshAutoEnroll(queryClient, academyId, ruleId),
  });
}

export function useRemoveAutoEnrollStudent(academyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ ruleId, userId }: { ruleId: number; userId: number }) =>
      classesApi.removeAutoEnrollStudent(academyId, ruleId, userId),
    onMutate: async ({ ruleId, userId }) => {
      const key = classKeys.autoEnrollStudents(academyId, ruleId);
      await queryClient.cancelQueries({ queryKey: key });
      const previous = queryClient.getQueryData<AutoEnrollStudent[]>(key);
      if (previous)
        queryClient.setQueryData(
          key,
          previous.filter((student) => student.id !== userId),
        );
      return { previous };
    },
    onError: (_error, { ruleId }, context) => {
      if (context?.previous)
        queryClient.setQueryData(classKeys.autoEnrollStudents(academyId, ruleId), context.previous);
    },
    onSettled: (_data, _error, { ruleId }) => refreshAutoEnroll(queryClient, academyId, ruleId),
  });
}

export function useAssignUserToClass() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ academyId, userId, classId }: { academyId: number; userId: number; classId: number }) =>
      classesApi.assignUserToClass(academyId, userId, classId),
    onSuccess: (_, { academyId, classId }) =>
      refresh(queryClient, [
        classKeys.courseData(classId),
        classKeys.ownerClasses(academyId),
        classKeys.classesForDate(),
      ]),
  });
}
