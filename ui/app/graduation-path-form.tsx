import {
  Alert,
  Button,
  Center,
  Loader,
  Select,
  Stack,
  Switch,
  Text,
  Textarea,
  TextInput,
  Title,
} from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import {
  CriteriaEditor,
  criteriaValid,
  criterionOf,
  draftOf,
  type CriterionDraft,
} from '@/components/graduationPaths/CriteriaEditor';
import { useGrades } from '@/hooks/grades/useGrades';
import { useGraduatableSports } from '@/hooks/grades/useSports';
import { useGraduationPath, useSaveGraduationPath } from '@/hooks/graduationPaths/useGraduationPaths';
import { showAlert } from '@/lib/alerts';
import { type GraduationPath, type GraduationPathBody } from '@/services/graduationPathsApi';
import { useActiveAcademyId } from '@/stores/profileStore';

const MAX_NAME = 100;

const readSearch = (search: Record<string, unknown>): { id?: number } => {
  const id = Number(search.id);
  return search.id != null && Number.isInteger(id) && id > 0 ? { id } : {};
};

export const Route = createFileRoute('/graduation-path-form')({
  staticData: { modal: true },
  validateSearch: readSearch,
  component: GraduationPathFormScreen,
});

/** Creates a path of the current academy, or edits one (query `id`). */
function GraduationPathFormScreen() {
  const { t } = useTranslation('owner');
  const { id } = useModalSearch(readSearch);
  const close = useCloseModal('/owner/graduation-paths');
  const academyId = useActiveAcademyId();
  const path = useGraduationPath(id ? academyId : null, id ?? null);
  const title = t(id ? 'graduationPaths.form.titleEdit' : 'graduationPaths.form.titleCreate');
  return (
    <ModalFrame onClose={close} label={title}>
      {academyId === null ? null : id && path.isPending ? (
        <Center py="xl">
          <Loader />
        </Center>
      ) : (
        <PathForm
          key={path.data?.id ?? 'new'}
          academyId={academyId}
          path={id ? path.data : undefined}
          title={title}
          onDone={close}
        />
      )}
    </ModalFrame>
  );
}

function PathForm({
  academyId,
  path,
  title,
  onDone,
}: {
  academyId: number;
  path: GraduationPath | undefined;
  title: string;
  onDone(): void;
}) {
  const { t } = useTranslation(['owner', 'common']);
  const sports = useGraduatableSports();
  const [active, setActive] = useState(path?.active ?? true);
  const [sportId, setSportId] = useState<string | null>(path ? String(path.sportId) : null);
  const [sourceId, setSourceId] = useState<string | null>(
    path?.sourceGradeIds[0] ? String(path.sourceGradeIds[0]) : null,
  );
  const [targetId, setTargetId] = useState<string | null>(path ? String(path.gradeId) : null);
  const [name, setName] = useState(path?.name ?? '');
  const [description, setDescription] = useState(path?.description ?? '');
  const [criteria, setCriteria] = useState<CriterionDraft[]>(path?.criteria.map(draftOf) ?? []);
  const slug = sports.data?.find((sport) => String(sport.id) === sportId)?.slug ?? null;
  const grades = useGrades(slug);
  const belts = (grades.data ?? [])
    .filter((grade) => grade.stripes === 0)
    .map((grade) => ({ value: String(grade.id), label: grade.name }));
  const save = useSaveGraduationPath(academyId, path?.id);

  const valid =
    sportId !== null &&
    targetId !== null &&
    name.trim().length > 0 &&
    name.trim().length <= MAX_NAME &&
    criteria.length > 0 &&
    criteriaValid(criteria);

  const submit = () => {
    if (!valid) {
      showAlert({ title: t('common:errors.title'), message: t('graduationPaths.form.validationError') });
      return;
    }
    const body: GraduationPathBody = {
      sportId: Number(sportId),
      gradeId: Number(targetId),
      sourceGradeIds: sourceId ? [Number(sourceId)] : [],
      name: name.trim(),
      description: description.trim(),
      active,
      criteria: criteria.map(criterionOf),
    };
    save.mutate(body, {
      onSuccess: ({ warnings }) => {
        if (warnings.length)
          showAlert({
            title: t('graduationPaths.federation.complianceWarnings'),
            message: warnings.map((warning) => warning.message).join('\n'),
          });
        else
          showAlert({
            title: t('common:success.title'),
            message: t(path ? 'graduationPaths.success.updated' : 'graduationPaths.success.created'),
          });
        onDone();
      },
      onError: (error) =>
        showAlert({
          title: t('common:errors.title'),
          message:
            error.message ||
            t(path ? 'graduationPaths.errors.updateFailed' : 'graduationPaths.errors.createFailed'),
        }),
    });
  };

  return (
    <Stack gap="sm" data-testid="graduation-path-form">
      <Title order={3}>{title}</Title>
      <Switch
        label={t('graduationPaths.active')}
        checked={active}
        onChange={(event) => setActive(event.currentTarget.checked)}
      />
      <Select
        label={t('graduationPaths.form.sport')}
        data={(sports.data ?? []).map((sport) => ({ value: String(sport.id), label: sport.name }))}
        value={sportId}
        onChange={(value) => {
          setSportId(value);
          setTargetId(null);
          setSourceId(null);
        }}
        data-testid="graduation-path-sport"
      />
      <Select
        label={t('graduationPaths.form.sourceBelt')}
        data={belts.filter((belt) => belt.value !== targetId)}
        value={sourceId}
        onChange={setSourceId}
        clearable
        data-testid="graduation-path-source"
      />
      <Select
        label={t('graduationPaths.form.targetBelt')}
        data={belts}
        value={targetId}
        onChange={(value) => {
          setTargetId(value);
          if (value === sourceId) setSourceId(null);
        }}
        data-testid="graduation-path-target"
      />
      <TextInput
        label={t('graduationPaths.form.name')}
        value={name}
        maxLength={MAX_NAME}
        onChange={(event) => setName(event.currentTarget.value)}
        data-testid="graduation-path-name"
      />
      <Textarea
        label={t('graduationPaths.form.description')}
        value={description}
        onChange={(event) => setDescription(event.currentTarget.value)}
        autosize
        minRows={2}
      />
      <Text fw={700}>{t('graduationPaths.form.criteriaSection')}</Text>
      <CriteriaEditor criteria={criteria} onChange={setCriteria} />
      {path?.origin === 'default' && (
        <Alert color="orange">{t('graduationPaths.form.editWarningMessage')}</Alert>
      )}
      <Button onClick={submit} loading={save.isPending} data-testid="graduation-path-save">
        {t('common:buttons.save')}
      </Button>
    </Stack>
  );
}
