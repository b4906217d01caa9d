import type {
  Class as ScheduleClass,
  Frequency,
  OccurrenceStatus,
  RecurrenceRule as ScheduleRule,
  Weekday,
} from '@/utils/recurrence/types';

/** Records of the classes service, as the screens read them (dates are ISO 8601 instants). */

export type Difficulty = 'all_levels' | 'beginner' | 'intermediate' | 'advanced';
export const DIFFICULTIES: readonly Difficulty[] = ['all_levels', 'beginner', 'intermediate', 'advanced'];

export type EnrollmentStatus = 'booked' | 'trial' | 'attended' | 'absent' | 'late' | 'excused' | 'canceled';

export interface Person {
  id: number;
  firstName?: string | null;
  lastName?: string | null;
  name?: string | null;
  profilePictureUrl?: string | null;
  beltColor?: string | null;
}

export interface AssistantProfessor {
  userId?: number | null;
  id?: number | null;
  firstName?: string | null;
  lastName?: string | null;
  profilePictureUrl?: string | null;
  beltColor?: string | null;
}

export interface ClassAddress {
  id?: number;
  name?: string | null;
  city?: string | null;
  [field: string]: unknown;
}

export interface RecurrenceRule extends ScheduleRule {
  professor?: Person | null;
  assistants?: AssistantProfessor[] | null;
  address?: ClassAddress | null;
  required_materials?: string[] | null;
  difficulty?: Difficulty | null;
  max_capacity?: number | null;
  created_at?: string;
  updated_at?: string;
}

export interface ClassStudent {
  id: number;
  first_name?: string | null;
  firstName?: string | null;
  last_name?: string | null;
  lastName?: string | null;
  email?: string | null;
  profilePictureUrl?: string | null;
  belt_color?: string | null;
  condition?: string | null;
}

export interface ClassNote {
  id: number;
  notes: string;
  createdById?: number | null;
  updatedById?: number | null;
  /** Who wrote it; null once his account is gone. */
  author?: Person | null;
}

export interface Class extends ScheduleClass {
  status?: OccurrenceStatus | null;
  professor?: Person | null;
  professors?: Person[] | null;
  assistants?: AssistantProfessor[] | null;
  students?: ClassStudent[] | null;
  participants_count?: number | null;
  max_capacity?: number | null;
  need_rating?: boolean | null;
  enrollment_status?: EnrollmentStatus | string | null;
  materials?: { id: number; title?: string | null }[] | null;
  materials_count?: number | null;
  videos?: { id: number; title?: string | null; url: string }[] | null;
  notes?: ClassNote[] | null;
  address_id?: number | null;
  address?: ClassAddress | null;
  required_materials?: string[] | null;
  difficulty?: Difficulty | null;
  sport?: { id: number; name: string; slug: string } | null;
  average_rating?: number | null;
}

/** What the rule form sends on create and update. */
export interface RecurrenceRuleBody {
  title: string;
  description: string;
  frequency: Frequency;
  interval: number;
  start_date: string;
  by_day?: Weekday[];
  duration_min: number;
  max_capacity: number | null;
  until: string | null;
  count: number | null;
  professor_id: number | null;
  address_id: number | null;
  required_materials: string[];
  difficulty: Difficulty | null;
  need_subscription: boolean;
  sport_id: number | null;
  assistant_ids?: number[];
}

/** What the class edit form sends; a move adds `actual_date` and `status`. */
export interface ClassBody {
  title?: string;
  description?: string;
  professor_id?: number | null;
  address_id?: number | null;
  materials?: number[];
  required_materials?: string[];
  actual_date?: string;
  status?: OccurrenceStatus;
  material_tag_ids?: number[];
}

export interface ClassListOptions {
  page?: number;
  per_page?: number;
  start_date?: string;
  end_date?: string;
  rated_filter?: string;
}

export interface UserClassesOptions {
  page?: number;
  per_page?: number;
  start_date?: string;
  end_date?: string;
  status?: string;
  exclude_booked?: boolean;
  sport_id?: number;
}

export interface UserClassesPage {
  data: Class[];
  meta: { total: number };
}

export interface AssistantList {
  assistants: AssistantProfessor[];
  total: number;
}

export interface AutoEnrollStudent {
  id: number;
  firstName?: string | null;
  lastName?: string | null;
  email?: string | null;
  profilePictureUrl?: string | null;
  [field: string]: unknown;
}
