import { apiClient } from '@/services/apiClient';
import type {
  AssistantList,
  AutoEnrollStudent,
  Class,
  ClassBody,
  ClassListOptions,
  ClassNote,
  RecurrenceRule,
  RecurrenceRuleBody,
  UserClassesOptions,
  UserClassesPage,
} from '@/services/classTypes';
import { unwrap, unwrapList, unwrapOptional } from '@/services/serviceTable';

export const NO_ACADEMY_MESSAGE = 'No academy ID available';

/** Rule operations belong to an academy: without one they fail before any request is sent. */
function academyPath(academyId: number | null | undefined): string {
  if (academyId === null || academyId === undefined) throw new Error(NO_ACADEMY_MESSAGE);
  return `/api/academies/${academyId}`;
}

/** Only the options that are given become query parameters. */
function queryOf(options: object): Record<string, string | number | boolean> | undefined {
  const query: Record<string, string | number | boolean> = {};
  for (const [name, value] of Object.entries(options)) {
    if (value !== undefined && value !== null && value !== '')
      query[name] = value as string | number | boolean;
  }
  return Object.keys(query).length > 0 ? query : undefined;
}

function ruleClassesPath(academyId: number | null | undefined, ruleId: number): string {
  return `${academyPath(academyId)}/recurrence-rules/${ruleId}/classes`;
}

export const classesApi = {
  async getAllClasses(): Promise<Class[]> {
    const { data } = await apiClient.get('/api/classes');
    return unwrapList<Class>(data);
  },

  async getClassesByAcademy(academyId: number, options: ClassListOptions = {}): Promise<Class[]> {
    const params = queryOf(options);
    const { data } = await apiClient.get(`/api/academies/${academyId}/classes`, params ? { params } : {});
    return unwrapList<Class>(data);
  },

  // The academy is not part of the address: a class id is unique across academies.
  async getClassById(_academyId: number | null | undefined, classId: number): Promise<Class> {
    const { data } = await apiClient.get(`/api/classes/${classId}`);
    return unwrap<Class>(data);
  },

  async createRecurrenceRule(
    academyId: number | null | undefined,
    body: RecurrenceRuleBody,
  ): Promise<RecurrenceRule> {
    const path = `${academyPath(academyId)}/recurrence-rules`;
    const { data } = await apiClient.post(path, body);
    return unwrap<RecurrenceRule>(data);
  },

  async getRecurrenceRules(academyId: number | null | undefined): Promise<RecurrenceRule[]> {
    const path = `${academyPath(academyId)}/recurrence-rules`;
    const { data } = await apiClient.get(path);
    return unwrapList<RecurrenceRule>(data);
  },

  async updateRecurrenceRule(
    academyId: number | null | undefined,
    ruleId: number,
    body: Partial<RecurrenceRuleBody>,
  ): Promise<RecurrenceRule> {
    const path = `${academyPath(academyId)}/recurrence-rules/${ruleId}`;
    const { data } = await apiClient.put(path, body);
    return unwrap<RecurrenceRule>(data);
  },

  async deleteRecurrenceRule(academyId: number | null | undefined, ruleId: number): Promise<void> {
    const path = `${academyPath(academyId)}/recurrence-rules/${ruleId}`;
    await apiClient.delete(path);
  },

  async createClassFromRecurrence(
    academyId: number | null | undefined,
    ruleId: number,
    classDate: string,
  ): Promise<Class> {
    const path = ruleClassesPath(academyId, ruleId);
    const { data } = await apiClient.put(path, { class_date: classDate });
    return unwrap<Class>(data);
  },

  async getClassesByRecurrenceRule(academyId: number | null | undefined, ruleId: number): Promise<Class[]> {
    const path = ruleClassesPath(academyId, ruleId);
    const { data } = await apiClient.get(path);
    return unwrapList<Class>(data);
  },

  async updateClassFromRule(
    academyId: number | null | undefined,
    ruleId: number,
    classId: number,
    body: ClassBody,
  ): Promise<Class> {
    const path = `${ruleClassesPath(academyId, ruleId)}/${classId}`;
    const { data } = await apiClient.put(path, body);
    return unwrap<Class>(data);
  },

  async cancelClassFromRule(
    academyId: number | null | undefined,
    ruleId: number,
    classId: number,
    reason?: string,
  ): Promise<void> {
    const path = `${ruleClassesPath(academyId, ruleId)}/${classId}`;
    await apiClient.delete(path, reason ? { data: { reason } } : {});
  },

  async joinRecurringClass(
    academyId: number | null | undefined,
    ruleId: number,
    classDate?: string | null,
  ): Promise<void> {
    const path = `${ruleClassesPath(academyId, ruleId)}/join`;
    await apiClient.post(
      path,
      classDate ? { class_date: classDate, recurrence_id: ruleId } : { recurrence_id: ruleId },
    );
  },

  async updateClass(classId: number, body: ClassBody): Promise<Class> {
    const { data } = await apiClient.put(`/api/classes/${classId}`, body);
    return unwrap<Class>(data);
  },

  async deleteClass(classId: number): Promise<void> {
    await apiClient.delete(`/api/classes/${classId}`);
  },

  async cancelClass(classId: number, reason: string): Promise<void> {
    await apiClient.post(`/api/classes/${classId}/cancel`, { reason });
  },

  async reactivateClass(classId: number): Promise<void> {
    await apiClient.post(`/api/classes/${classId}/reactivate`);
  },

  async joinClass(classId: number): Promise<void> {
    await apiClient.post(`/api/classes/${classId}/join`);
  },

  async leaveClass(classId: number): Promise<void> {
    await apiClient.post(`/api/classes/${classId}/leave`);
  },

  async assignUserToClass(academyId: number, userId: number, classId: number): Promise<void> {
    await apiClient.post(`/api/academies/${academyId}/users/${userId}/classes/${classId}/join`);
  },

  async updateClassNotes(classId: number, notes: string): Promise<Class | ClassNote | null> {
    const { data } = await apiClient.put(`/api/classes/${classId}/notes`, { notes });
    return unwrapOptional<Class | ClassNote>(data);
  },

  async updateClassNoteById(classId: number, noteId: number, notes: string): Promise<ClassNote> {
    const { data } = await apiClient.put(`/api/classes/${classId}/notes/${noteId}`, { notes });
    return unwrap<ClassNote>(data);
  },

  async deleteClassNote(classId: number, noteId: number): Promise<void> {
    await apiClient.delete(`/api/classes/${classId}/notes/${noteId}`);
  },

  async getAssistantProfessors(classId: number): Promise<AssistantList> {
    const { data } = await apiClient.get(`/api/classes/${classId}/assistant-professors`);
    const list = unwrapOptional<Partial<AssistantList>>(data);
    const assistants = list?.assistants ?? [];
    return { assistants, total: list?.total ?? assistants.length };
  },

  async addAssistantProfessor(classId: number, userId: number): Promise<void> {
    await apiClient.post(`/api/classes/${classId}/assistant-professors`, { userId });
  },

  async addAssistantProfessorsBulk(classId: number, userIds: number[]): Promise<void> {
    await apiClient.post(`/api/classes/${classId}/assistant-professors/bulk`, { userIds });
  },

  async removeAssistantProfessor(classId: number, userId: number): Promise<void> {
    await apiClient.delete(`/api/classes/${classId}/assistant-professors/${userId}`);
  },

  async getAutoEnrollStudents(
    academyId: number | null | undefined,
    ruleId: number,
  ): Promise<AutoEnrollStudent[]> {
    const path = `${academyPath(academyId)}/recurrence-rules/${ruleId}/auto-enroll-students`;
    const { data } = await apiClient.get(path);
    return unwrapList<AutoEnrollStudent>(data);
  },

  async addAutoEnrollStudent(
    academyId: number | null | undefined,
    ruleId: number,
    userId: number,
  ): Promise<void> {
    const path = `${academyPath(academyId)}/recurrence-rules/${ruleId}/auto-enroll-students`;
    await apiClient.post(path, { UserIDs: [userId] });
  },

  async removeAutoEnrollStudent(
    academyId: number | null | undefined,
    ruleId: number,
    userId: number,
  ): Promise<void> {
    const path = `${academyPath(academyId)}/recurrence-rules/${ruleId}/auto-enroll-students/${userId}`;
    await apiClient.delete(path);
  },

  /** The raw page: its `meta.total` tells whether more pages remain. */
  async getUserClasses(
    academyId: number,
    userId: number,
    options: UserClassesOptions = {},
  ): Promise<UserClassesPage> {
    const params = queryOf(options);
    const { data } = await apiClient.get(
      `/api/academies/${academyId}/users/${userId}/classes`,
      params ? { params } : {},
    );
    const body = (data ?? {}) as Partial<UserClassesPage>;
    const list = Array.isArray(body.data) ? body.data : [];
    return { data: list, meta: { total: body.meta?.total ?? list.length } };
  },
};
