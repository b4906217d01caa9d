import { useQuery } from '@tanstack/react-query';
import { useMemo } from 'react';
import {
  classTimes,
  courseSource,
  occurrenceTimes,
  type CourseSearch,
} from '@/components/course/courseParams';
import { classKeys } from '@/hooks/classes/keys';
import { useAssistantProfessors, useRecurrenceRules } from '@/hooks/classes/useClassQueries';
import { classesApi } from '@/services/classesApi';
import type { Class, RecurrenceRule } from '@/services/classTypes';
import { useActiveAcademyId } from '@/stores/profileStore';
import type { EnrollmentItem } from '@/utils/schedule/enrollmentState';

export interface CourseDisplay {
  title: string | null;
  description: string | null;
  start: Date | null;
  end: Date | null;
  minutes: number | null;
  isRecurrent: boolean;
  /** Moved from its rule's day or time. */
  isMoved: boolean;
  /** Its place differs from its rule's. */
  hasLocationChange: boolean;
  address: string | null;
  capacity: number | null;
  enrolledCount: number;
}

const addressText = (address: Class['address'] | RecurrenceRule['address']) => {
  if (!address) return null;
  const record = address as { formatted_address?: unknown; name?: unknown; city?: unknown };
  if (typeof record.formatted_address === 'string' && record.formatted_address)
    return record.formatted_address;
  const parts = [record.name, record.city].filter(
    (part): part is string => typeof part === 'string' && !!part,
  );
  return parts.length > 0 ? parts.join(', ') : null;
};

/**
 * Everything the class detail shows. `createdId` is the class stored for the occurrence of the
 * address once someone acted on it; from then on the detail reads that class.
 */
export function useCourseData(search: CourseSearch, createdId: number | null) {
  const activeAcademyId = useActiveAcademyId();
  const source = courseSource(search);
  const classId = source.kind === 'class' ? source.classId : createdId;
  const academyId = source.kind === 'occurrence' ? source.academyId : (search.academyId ?? activeAcademyId);

  const classQuery = useQuery({
    queryKey: classKeys.courseData(classId),
    queryFn: () => classesApi.getClassById(academyId, classId!),
    enabled: classId !== null,
    // Someone else may have enrolled or canceled meanwhile: the class is read again on return.
    refetchOnWindowFocus: 'always',
  });
  const cls = classQuery.data ?? null;
  const rules = useRecurrenceRules(cls?.academy_id ?? academyId);
  const assistants = useAssistantProfessors(classId);
  const ruleId = cls?.recurrence_rule_id ?? (source.kind === 'occurrence' ? source.ruleId : null);
  const rule = useMemo(
    () => (rules.data ?? []).find((candidate) => candidate.id === ruleId) ?? null,
    [rules.data, ruleId],
  );

  const display = useMemo<CourseDisplay>(() => {
    if (cls) {
      const times = classTimes(cls);
      const address = addressText(cls.address) ?? (rule ? addressText(rule.address) : null);
      return {
        title: cls.title ?? rule?.title ?? null,
        description: cls.description ?? null,
        start: times?.start ?? null,
        end: times?.end ?? null,
        minutes: cls.duration_min ?? rule?.duration_min ?? null,
        isRecurrent: cls.recurrence_rule_id != null,
        isMoved: cls.status === 'moved',
        hasLocationChange: !!rule && (cls.address_id ?? null) !== (rule.address_id ?? null),
        address,
        capacity: cls.max_capacity ?? null,
        enrolledCount: cls.participants_count ?? 0,
      };
    }
    const times = occurrenceTimes(search);
    return {
      title: search.title ?? rule?.title ?? null,
      description: search.description ?? rule?.description ?? null,
      start: times?.start ?? null,
      end: times?.end ?? null,
      minutes: times?.minutes ?? null,
      isRecurrent: true,
      isMoved: false,
      hasLocationChange: false,
      address: rule ? addressText(rule.address) : null,
      capacity: rule?.max_capacity ?? null,
      enrolledCount: 0,
    };
  }, [cls, rule, search]);

  /** The item the enrolment state and permissions read: the stored class, else the occurrence. */
  const item = useMemo<EnrollmentItem | null>(() => {
    if (cls) return { ...cls, isJoined: true } as EnrollmentItem;
    if (source.kind !== 'occurrence' || !rule || !display.start || !display.end) return null;
    return {
      occurrenceKey: `${rule.id}_${source.start}`,
      recurrence_rule_id: rule.id,
      title: display.title ?? '',
      description: display.description,
      start_date: display.start.toISOString(),
      end_date: display.end.toISOString(),
      duration_min: display.minutes ?? 60,
      academy_id: source.academyId,
      isJoined: false,
      recurrence_rule: rule,
    } as EnrollmentItem;
  }, [cls, rule, source, display]);

  return {
    source,
    classId,
    academyId: cls?.academy_id ?? academyId,
    classQuery,
    cls,
    rule,
    rulesLoading: rules.isPending && academyId !== null,
    assistants: assistants.data?.assistants ?? cls?.assistants ?? [],
    display,
    item,
  };
}
