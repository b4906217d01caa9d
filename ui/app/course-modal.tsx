import { Button, Group, Skeleton, Stack, Text } from '@mantine/core';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { CourseActionButton, type ManagerActions } from '@/components/course/CourseActionButton';
import {
  CourseAssistants,
  CourseDescription,
  CourseHero,
  CourseLocation,
  CourseStudents,
} from '@/components/course/CourseCards';
import { CourseNotes } from '@/components/course/CourseNotes';
import { readCourseSearch } from '@/components/course/courseParams';
import { useCourseActions } from '@/components/course/useCourseActions';
import { Icon } from '@/components/Icon';
import { PUBLIC_WEB_URL } from '@/constants/config';
import { useCreateClassFromRecurrence, useRemoveAssistantProfessor } from '@/hooks/classes/useClassMutations';
import { useCourseData } from '@/hooks/course/useCourseData';
import { showAlert } from '@/lib/alerts';
import { shareOrCopy } from '@/lib/share';
import { toast } from '@/lib/toast';
import type { AssistantProfessor } from '@/services/classTypes';
import { isAcademyManager, isAdmin } from '@/stores/profileRoles';
import { useProfileStore } from '@/stores/profileStore';
import { getDetailPermissions, getEnrollmentState } from '@/utils/schedule/enrollmentState';

export const Route = createFileRoute('/course-modal')({
  staticData: { modal: true },
  validateSearch: readCourseSearch,
  component: CourseModalScreen,
});

const assistantId = (assistant: AssistantProfessor) => assistant.userId ?? assistant.id ?? 0;

/**
 * One class: what it is, who comes, and what the signed-in user can do with it. An occurrence not
 * stored yet is shown from its rule; it is stored when someone joins it, or at once when a manager
 * opens it to run it.
 */
function CourseModalScreen() {
  const { t } = useTranslation(['classes', 'common']);
  const router = useRouter();
  const close = useCloseModal('/');
  const search = useModalSearch(readCourseSearch);
  const [createdId, setCreatedId] = useState<number | null>(null);
  const data = useCourseData(search, createdId);
  const { source, cls, display, item, academyId } = data;
  const user = useProfileStore((state) => state.user);
  const activeAcademyId = useProfileStore((state) => state.activeAcademyId);
  const view = { user, activeAcademyId };
  const userId = user?.id ?? null;
  const permissions = getDetailPermissions(item, view);
  const manages = isAdmin(view) || isAcademyManager(view);
  const title = display.title || t('courseData.defaultTitle');
  const removeAssistant = useRemoveAssistantProfessor(academyId);
  const actions = useCourseActions({
    academyId,
    cls,
    occurrence: source.kind === 'occurrence' ? { ruleId: source.ruleId, start: source.start } : null,
    title,
    onStored: setCreatedId,
  });

  // Managers open an occurrence to run it: its class is stored at once.
  const store = useCreateClassFromRecurrence(academyId);
  const storing = useRef(false);
  const managesOccurrence = source.kind === 'occurrence' && manages && source.academyId === activeAcademyId;
  useEffect(() => {
    if (!managesOccurrence || createdId !== null || storing.current || source.kind !== 'occurrence') return;
    storing.current = true;
    store.mutate(
      { ruleId: source.ruleId, classDate: source.start },
      {
        onSuccess: (stored) => setCreatedId(stored.id),
        onError: (error) => {
          toast.error(t('courseData.createErrorTitle'), error.message);
          close();
        },
      },
    );
  }, [managesOccurrence, createdId, source, store, t, close]);

  const scrollTo = (section: string) =>
    document
      .getElementById(`course-section-${section}`)
      ?.scrollIntoView({ behavior: 'smooth', block: 'start' });
  const loaded = cls !== null;
  useEffect(() => {
    if (loaded && search.scrollTo)
      document.getElementById(`course-section-${search.scrollTo}`)?.scrollIntoView();
  }, [loaded, search.scrollTo]);

  const go = (to: string, params: Record<string, string | number | undefined>) =>
    void router.navigate({ to, search: params } as never);

  let body;
  if (source.kind === 'invalid') body = <Text c="red">{t('courseModal.errors.invalidParams')}</Text>;
  else if (data.classQuery.isError)
    body = (
      <Text c="red" data-testid="course-error">
        {data.classQuery.error.message || t('courseModal.errors.notFound')}
      </Text>
    );
  else if (
    (data.classId !== null && !cls) ||
    (source.kind === 'occurrence' && !item && data.rulesLoading) ||
    store.isPending
  )
    body = (
      <Stack gap="md" data-testid="course-loading">
        <Skeleton height={140} radius="md" />
        <Skeleton height={80} radius="md" />
        <Skeleton height={120} radius="md" />
      </Stack>
    );
  else {
    const state = item ? getEnrollmentState(item, { userId }) : 'can_enroll';
    const full =
      display.capacity !== null && display.capacity > 0 && display.enrolledCount >= display.capacity;
    const needsSubscription = Boolean(cls?.need_subscription ?? data.rule?.need_subscription);
    const past = state === 'past';
    const enrolledIds = (cls?.students ?? [])
      .filter((student) => (student as { enrollment_status?: string }).enrollment_status !== 'canceled')
      .map((student) => student.id);
    const openEnroll = () =>
      cls &&
      go('/class-enroll-select', {
        classId: cls.id,
        academyId: cls.academy_id,
        enrolledIds: enrolledIds.join(','),
      });
    const openAttendance = () =>
      cls && go('/attendance-modal', { classId: cls.id, academyId: cls.academy_id });
    const openQrDisplay =
      cls && permissions.canMarkAttendance
        ? () => go('/qr-attendance-display', { classId: cls.id, classTitle: title })
        : null;
    const openAssistants = () =>
      cls &&
      go('/add-assistant', {
        classId: cls.id,
        academyId: cls.academy_id,
        existingAssistantIds: data.assistants.map(assistantId).join(','),
        professorId: cls.professor_id ?? undefined,
      });
    const askRemoveAssistant = (assistant: AssistantProfessor) =>
      cls &&
      showAlert({
        title: t('courseActions.removeAssistant.title'),
        message: t('courseActions.removeAssistant.message'),
        buttons: [
          { text: t('common:buttons.cancel'), style: 'cancel' },
          {
            text: t('courseActions.removeAssistant.confirm'),
            style: 'destructive',
            onPress: () =>
              removeAssistant.mutate(
                { classId: cls.id, userId: assistantId(assistant) },
                { onError: (error) => toast.error(t('common:errors.title'), error.message) },
              ),
          },
        ],
      });
    const alsoEnrolled = Boolean(cls?.is_enrolled && cls.enrollment_status !== 'canceled');
    const manager: ManagerActions | null =
      cls && permissions.canEditClass
        ? {
            onEdit: () => go('/edit-class', { id: cls.id }),
            onEnroll: openEnroll,
            onAssistants: openAssistants,
            onAttendance: enrolledIds.length > 0 && permissions.canMarkAttendance ? openAttendance : null,
            onQrDisplay: openQrDisplay,
            onCancel: !past && cls.status !== 'canceled' ? actions.askCancel : null,
            onReactivate: !past && cls.status === 'canceled' ? actions.askReactivate : null,
            onLeaveAsStudent:
              alsoEnrolled && (state === 'enrolled_as_professor' || state === 'enrolled_as_assistant')
                ? actions.askLeave
                : null,
          }
        : null;
    const share = async () => {
      if (!cls) return;
      const outcome = await shareOrCopy({ title, text: `${PUBLIC_WEB_URL}/course-modal?id=${cls.id}` });
      if (outcome === 'copied') toast.success(t('courseModal.share.copied'));
      if (outcome === 'failed') toast.error(t('courseModal.share.failed'));
    };
    body = (
      <Stack gap="md" data-testid="course-detail">
        <CourseHero
          display={display}
          cls={cls}
          onChangeProfessor={permissions.canEditClass ? actions.changeProfessor : null}
          onScrollTo={scrollTo}
        />
        <CourseDescription cls={cls} display={display} />
        <CourseLocation display={display} />
        {cls && (
          <div id="course-section-students">
            <CourseStudents
              cls={cls}
              canManage={permissions.canEditClass}
              canMarkAttendance={permissions.canMarkAttendance}
              onEnroll={openEnroll}
              onAttendance={openAttendance}
            />
          </div>
        )}
        {cls && (
          <CourseAssistants
            assistants={data.assistants}
            canManage={permissions.canAssignAssistants}
            onManage={openAssistants}
            onRemove={askRemoveAssistant}
          />
        )}
        <div id="course-section-materials" />
        {cls && permissions.canEditNotes && (
          <CourseNotes cls={cls} userId={userId} canEditAnyNote={permissions.canEditAnyNote} />
        )}
        <CourseActionButton
          state={state}
          full={full}
          needsSubscription={needsSubscription}
          busy={actions.busy}
          onJoin={actions.askJoin}
          onLeave={actions.askLeave}
          onSignIn={() => go('/login', {})}
          onQrScan={() => cls && go('/qr-attendance-scan', { classId: cls.id })}
          onQrDisplay={openQrDisplay}
          manager={manager}
        />
        {cls && (
          <Group justify="flex-end">
            <Button
              variant="subtle"
              leftSection={<Icon name="share" size={18} />}
              onClick={() => void share()}
              data-testid="course-share"
            >
              {t('courseModal.share.button')}
            </Button>
          </Group>
        )}
      </Stack>
    );
  }

  return (
    <ModalFrame onClose={close} label={title}>
      {body}
    </ModalFrame>
  );
}
