import { apiClient } from '@/services/apiClient';
import { unwrap, unwrapList } from '@/services/serviceTable';

export type CriterionType =
  'classes_attended' | 'competition_participations' | 'time_since_last_belt' | 'min_age' | 'max_age';

export const CRITERION_TYPES: CriterionType[] = [
  'classes_attended',
  'competition_participations',
  'time_since_last_belt',
  'min_age',
  'max_age',
];

export interface Criterion {
  type: CriterionType;
  /** At least 1; for "time_since_last_belt" always 1, the months being the requirement. */
  threshold: number;
  minMonths?: number | null;
}

export interface GraduationPath {
  id: number;
  sportId: number;
  gradeId: number;
  sourceGradeIds: number[];
  name: string;
  description?: string | null;
  active: boolean;
  criteria: Criterion[];
  origin: 'default' | 'custom';
  isModified: boolean;
  complianceStatus?: 'compliant' | 'non_compliant' | null;
  hasPendingRuleUpdate: boolean;
  qualifiedStudentCount?: number;
  totalStudentCount?: number;
}

export interface GraduationPathBody {
  sportId: number;
  gradeId: number;
  sourceGradeIds: number[];
  name: string;
  description?: string;
  active: boolean;
  criteria: Criterion[];
}

export interface PathWarning {
  message: string;
}

export interface SavedPath {
  path: GraduationPath;
  warnings: PathWarning[];
}

export interface PathStats {
  totalStudents: number;
  qualifiedStudents: number;
  percentage: number;
}

export interface StudentProgressRow {
  userId: number;
  firstName: string;
  lastName: string;
  profilePictureUrl?: string | null;
  beltColor?: string | null;
  globalPercent: number;
  completed: boolean;
}

export interface ProgressItem {
  type: CriterionType;
  value: number;
  threshold: number;
  percentage?: number | null;
  months?: number | null;
  minMonths?: number | null;
}

export interface DetailedProgress {
  items: ProgressItem[];
  globalPercent?: number;
  completed?: boolean;
  /** When the student's membership of this academy began (an instant). */
  memberSince?: string | null;
}

export interface StudentsPage {
  students: StudentProgressRow[];
  meta: { total: number; page: number; perPage: number };
}

export interface StudentFilters {
  page?: number;
  per_page?: number;
  minPercent?: number;
  maxPercent?: number;
  completed?: boolean;
}

export interface RuleChange {
  label: string;
  oldValue?: string | null;
  newValue?: string | null;
}

export interface PendingRuleUpdate {
  createdAt: string;
  diff: { changes: RuleChange[] };
}

export interface AcademyPendingUpdates {
  totalPendingUpdates: number;
  paths?: { pathId: number; name: string; sportId: number; createdAt: string }[];
}

export interface BeltAnalytics {
  grade: { id: number; code: string; name: string; primaryColor: string; secondaryColor?: string | null };
  studentCount: number;
  avgDays: number;
  medianDays: number;
  minDays: number;
  maxDays: number;
}

export interface AnalyticsByBelt {
  belts: BeltAnalytics[];
}

/** One path of the federation template, as kept by the platform's administrators. */
export interface PathTemplate {
  id: number;
  sportId: number;
  gradeId: number;
  sourceGradeIds: number[];
  name: string;
  description?: string | null;
  criteria: Criterion[];
  version: number;
  publishedAt: string;
}

const base = (academyId: number) => `/api/academies/${academyId}/graduation-paths`;

/** A create or update answer without `path` is the path itself, with no warnings. */
function savedOf(body: unknown): SavedPath {
  const payload = unwrap<SavedPath | GraduationPath>(body);
  if (payload && typeof payload === 'object' && 'path' in payload) {
    return { path: payload.path, warnings: payload.warnings ?? [] };
  }
  return { path: payload, warnings: [] };
}

/** The description is left out when empty rather than sent blank. */
function bodyOf(path: GraduationPathBody): GraduationPathBody {
  const { description, ...rest } = path;
  return { ...rest, ...(description ? { description } : {}) };
}

export const graduationPathsApi = {
  async list(academyId: number, sportId?: number): Promise<GraduationPath[]> {
    const { data } = await apiClient.get(base(academyId), { params: sportId ? { sportId } : undefined });
    return unwrapList<GraduationPath>(data);
  },

  async getById(academyId: number, pathId: number): Promise<GraduationPath> {
    const { data } = await apiClient.get(`${base(academyId)}/${pathId}`);
    return unwrap<GraduationPath>(data);
  },

  async getByGrade(academyId: number, gradeId: number): Promise<GraduationPath> {
    const { data } = await apiClient.get(`${base(academyId)}/grade/${gradeId}`);
    return unwrap<GraduationPath>(data);
  },

  async create(academyId: number, body: GraduationPathBody): Promise<SavedPath> {
    const { data } = await apiClient.post(base(academyId), bodyOf(body));
    return savedOf(data);
  },

  async update(academyId: number, pathId: number, body: GraduationPathBody): Promise<SavedPath> {
    const { data } = await apiClient.put(`${base(academyId)}/${pathId}`, bodyOf(body));
    return savedOf(data);
  },

  async delete(academyId: number, pathId: number): Promise<void> {
    await apiClient.delete(`${base(academyId)}/${pathId}`);
  },

  async getProgress(academyId: number, pathId: number, userId: number): Promise<DetailedProgress> {
    const { data } = await apiClient.get(`${base(academyId)}/${pathId}/progress/${userId}`);
    return unwrap<DetailedProgress>(data);
  },

  async getStats(academyId: number, pathId: number): Promise<PathStats> {
    const { data } = await apiClient.get(`${base(academyId)}/${pathId}/stats`);
    return unwrap<PathStats>(data);
  },

  async getAnalytics(academyId: number, sportId: number): Promise<AnalyticsByBelt> {
    const { data } = await apiClient.get(`${base(academyId)}/analytics`, { params: { sportId } });
    return unwrap<AnalyticsByBelt>(data) ?? { belts: [] };
  },

  async listStudents(academyId: number, pathId: number, options: StudentFilters = {}): Promise<StudentsPage> {
    const params: Record<string, string | number | boolean> = {};
    for (const [key, value] of Object.entries(options)) if (value !== undefined) params[key] = value;
    const { data } = await apiClient.get(`${base(academyId)}/${pathId}/students`, { params });
    const page = unwrap<Partial<StudentsPage> | null>(data);
    return {
      students: page?.students ?? [],
      meta: {
        total: page?.meta?.total ?? 0,
        page: page?.meta?.page ?? 1,
        perPage: page?.meta?.perPage ?? 20,
      },
    };
  },

  async getPendingUpdate(academyId: number, pathId: number): Promise<PendingRuleUpdate> {
    const { data } = await apiClient.get(`${base(academyId)}/${pathId}/pending-update`);
    return unwrap<PendingRuleUpdate>(data);
  },

  async applyUpdate(academyId: number, pathId: number): Promise<GraduationPath> {
    const { data } = await apiClient.post(`${base(academyId)}/${pathId}/apply-update`);
    return unwrap<GraduationPath>(data);
  },

  async dismissUpdate(academyId: number, pathId: number): Promise<void> {
    await apiClient.post(`${base(academyId)}/${pathId}/dismiss-update`);
  },

  /** The template paths of the academy's sports it does not follow yet. */
  async listAdoptableTemplates(academyId: number): Promise<PathTemplate[]> {
    const { data } = await apiClient.get(`${base(academyId)}/adoptable-templates`);
    return unwrapList<PathTemplate>(data);
  },

  /** Adds the sport's template paths the academy lacks; answers the paths added. */
  async adoptTemplate(academyId: number, sportId: number): Promise<GraduationPath[]> {
    const { data } = await apiClient.post(`${base(academyId)}/adopt-template`, { sportId });
    return unwrapList<GraduationPath>(data);
  },

  async listTemplates(sportId?: number): Promise<PathTemplate[]> {
    const { data } = await apiClient.get('/api/graduation-path-templates', {
      params: sportId ? { sportId } : undefined,
    });
    return unwrapList<PathTemplate>(data);
  },

  /** Publishes new criteria for a template path; academies that follow it see a pending update. */
  async publishTemplate(templateId: number, criteria: Criterion[]): Promise<PathTemplate> {
    const { data } = await apiClient.put(`/api/graduation-path-templates/${templateId}`, { criteria });
    return unwrap<PathTemplate>(data);
  },

  async listPendingUpdates(academyId: number): Promise<AcademyPendingUpdates> {
    const { data } = await apiClient.get(`/api/academies/${academyId}/pending-rule-updates`);
    return unwrap<AcademyPendingUpdates>(data) ?? { totalPendingUpdates: 0 };
  },
};
