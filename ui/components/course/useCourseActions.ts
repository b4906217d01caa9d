import { useQueryClient } from '@tanstack/react-query';
import { useRouter } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { subscriptionRefusal } from '@/components/course/courseRules';
import { classKeys } from '@/hooks/classes/keys';
import {
  useCancelClass,
  useCreateClassFromRecurrence,
  useJoinClass,
  useLeaveClass,
  useReactivateClass,
  useRemoveAssistantProfessor,
  useUpdateClass,
} from '@/hooks/classes/useClassMutations';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import { classesApi } from '@/services/classesApi';
import type { Class } from '@/services/classTypes';
import { useProfessorPickerStore } from '@/stores/pickerStores';

interface CourseTarget {
  academyId: number | null;
  cls: Class | null;
  /** The occurrence to store before joining, when no class is stored yet. */
  occurrence: { ruleId: number; start: string } | null;
  title: string;
  /** Called with the class stored for the occurrence. */
  onStored(classId: number): void;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : '');

/** Join, leave, cancel, reactivate and change professor, each with its confirmation and answers. */
export function useCourseActions({ academyId, cls, occurrence, title, onStored }: CourseTarget) {
  const { t } = useTranslation(['classes', 'errors', 'common']);
  const router = useRouter();
  const queryClient = useQueryClient();
  const join = useJoinClass();
  const leave = useLeaveClass();
  const store = useCreateClassFromRecurrence(academyId);
  const cancel = useCancelClass(academyId);
  const reactivate = useReactivateClass(academyId);
  const update = useUpdateClass(academyId);
  const removeAssistant = useRemoveAssistantProfessor(academyId);
  const [joining, setJoining] = useState(false);
  const refreshDetail = (classId: number) =>
    queryClient.invalidateQueries({ queryKey: classKeys.courseData(classId) });

  const joinFailed = (error: unknown) => {
    const refusal = subscriptionRefusal(error);
    // Plans cannot be bought from here yet: the texts say why, without a way to a missing screen.
    if (refusal === 'code')
      showAlert({
        title: t('errors:subscription.subscriptionRequired.title'),
        message: t('errors:subscription.subscriptionRequired.message'),
      });
    else if (refusal === 'message')
      showAlert({
        title: t('courseActions.subscriptionRequired.title'),
        message: t('courseActions.subscriptionRequired.message'),
      });
    else toast.error(t('courseActions.join.errorTitle'), messageOf(error));
  };

  const joinNow = async () => {
    let classId = cls?.id ?? null;
    setJoining(true);
    try {
      if (classId === null) {
        if (!occurrence || academyId === null) {
          toast.error(t('classItem.errors.missingInfo'));
          return;
        }
        // One request stores the class and joins it, so a refused join leaves nothing stored.
        await classesApi.joinRecurringClass(academyId, occurrence.ruleId, occurrence.start);
        try {
          const stored = await store.mutateAsync({ ruleId: occurrence.ruleId, classDate: occurrence.start });
          classId = stored.id;
        } catch (error) {
          toast.error(t('classItem.errors.createFailedTitle'), messageOf(error));
          return;
        }
      } else {
        await join.mutateAsync(classId);
      }
      toast.success(t('classItem.success.joined'));
    } catch (error) {
      joinFailed(error);
    } finally {
      setJoining(false);
      if (classId !== null) {
        if (!cls) onStored(classId);
        await refreshDetail(classId);
      }
    }
  };

  const askJoin = () =>
    showAlert({
      title: t('classItem.alerts.join.title'),
      message: t('classItem.alerts.join.message'),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        { text: t('classItem.alerts.join.confirm'), onPress: () => void joinNow() },
      ],
    });

  const askLeave = () => {
    if (!cls) return;
    showAlert({
      title: t('courseActions.leave.title'),
      message: t('courseActions.leave.message'),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('courseActions.leave.confirm'),
          style: 'destructive',
          onPress: () =>
            leave.mutate(cls.id, {
              onSuccess: () => toast.success(t('courseActions.leave.success')),
              onError: (error) => toast.error(t('courseActions.leave.errorTitle'), error.message),
              onSettled: () => void refreshDetail(cls.id),
            }),
        },
      ],
    });
  };

  const askCancel = () => {
    if (!cls) return;
    showAlert({
      title: t('courseActions.cancel.title'),
      message: t('courseActions.cancel.message', { title }),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('courseActions.cancel.confirm'),
          style: 'destructive',
          onPress: () =>
            cancel.mutate(
              { classId: cls.id, reason: t('courseActions.cancel.reason') },
              {
                onSuccess: () => toast.success(t('courseActions.cancel.success')),
                onError: (error) => toast.error(t('courseActions.cancel.errorTitle'), error.message),
                onSettled: () => void refreshDetail(cls.id),
              },
            ),
        },
      ],
    });
  };

  const askReactivate = () => {
    if (!cls) return;
    showAlert({
      title: t('courseActions.reactivate.title'),
      message: t('courseActions.reactivate.message', { title }),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('courseActions.reactivate.confirm'),
          onPress: () =>
            reactivate.mutate(
              { classId: cls.id },
              {
                onSuccess: () => toast.success(t('courseActions.reactivate.success')),
                onError: (error) => toast.error(t('courseActions.reactivate.errorTitle'), error.message),
                onSettled: () => void refreshDetail(cls.id),
              },
            ),
        },
      ],
    });
  };

  const setProfessor = async (professorId: number | null) => {
    if (!cls) return;
    try {
      await update.mutateAsync({ classId: cls.id, body: { professor_id: professorId } });
    } catch (error) {
      toast.error(t('courseActions.changeProfessor.errorTitle'), messageOf(error));
      return;
    }
    const wasAssistant =
      professorId !== null &&
      (cls.assistants ?? []).some((assistant) => (assistant.userId ?? assistant.id) === professorId);
    let text = t('courseActions.changeProfessor.success');
    if (wasAssistant) {
      try {
        await removeAssistant.mutateAsync({ classId: cls.id, userId: professorId });
      } catch {
        text = t('courseActions.changeProfessor.successWithDuplicate');
      }
    }
    toast.success(text);
    await refreshDetail(cls.id);
  };

  const changeProfessor = () => {
    if (!cls) return;
    useProfessorPickerStore.getState().register((member) => void setProfessor(member?.userId ?? null));
    void router.navigate({
      to: '/professor-selector',
      search: { currentProfessorId: cls.professor_id ?? undefined, allowClear: 'true' },
    } as never);
  };

  return {
    askJoin,
    askLeave,
    askCancel,
    askReactivate,
    changeProfessor,
    busy: joining || leave.isPending,
  };
}
