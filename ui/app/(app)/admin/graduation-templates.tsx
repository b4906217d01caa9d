import { Badge, Box, Button, Card, Center, Group, Loader, Stack, Text, Title } from '@mantine/core';
import { createFileRoute, Navigate } from '@tanstack/react-router';
import { format, parseISO } from 'date-fns';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  CriteriaEditor,
  criteriaValid,
  criterionOf,
  draftOf,
  type CriterionDraft,
} from '@/components/graduationPaths/CriteriaEditor';
import { sportNameIn, useSports } from '@/hooks/grades/useSports';
import { usePathTemplates, usePublishTemplate } from '@/hooks/graduationPaths/useGraduationPaths';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { toast } from '@/lib/toast';
import { ApiError } from '@/services/apiError';
import type { Criterion, PathTemplate } from '@/services/graduationPathsApi';
import { useIsAdmin } from '@/stores/profileRoles';
import { getDateLocale } from '@/utils/dateLocale';

export const Route = createFileRoute('/(app)/admin/graduation-templates')({
  staticData: {
    title: 'adminGraduationTemplates',
    palette: {
      key: 'adminGraduationTemplates',
      kind: 'navigation',
      icon: 'military_tech',
      audience: 'administrators',
      order: 310,
    },
  },
  component: GraduationTemplatesScreen,
});

function GraduationTemplatesScreen() {
  const isAdmin = useIsAdmin();
  if (!isAdmin) return <Navigate to="/" replace />;
  return <GraduationTemplates />;
}

/** The federation's paths: administrators publish new criteria, which academies then apply or dismiss. */
function GraduationTemplates() {
  const { t } = useTranslation('admin');
  const { contentMaxWidth } = useResponsiveLayout();
  const templates = usePathTemplates(true);
  const sports = useSports();
  const sportName = (id: number) => sportNameIn(sports.data, id);

  let body;
  if (templates.isPending)
    body = (
      <Center py="xl">
        <Loader />
      </Center>
    );
  else if (templates.isError) body = <Text c="red">{t('graduationTemplates.loadFailed')}</Text>;
  else if (!templates.data.length) body = <Text c="dimmed">{t('graduationTemplates.empty')}</Text>;
  else
    body = templates.data.map((template) => (
      <TemplateCard key={template.id} template={template} sportName={sportName(template.sportId)} />
    ));

  return (
    <Box mx="auto" w="100%" maw={contentMaxWidth} p="md" data-testid="graduation-templates-screen">
      <Stack gap="md">
        <Title order={1}>{t('graduationTemplates.title')}</Title>
        <Text c="dimmed">{t('graduationTemplates.description')}</Text>
        {body}
      </Stack>
    </Box>
  );
}

function CriterionLine({ criterion }: { criterion: Criterion }) {
  const { t } = useTranslation('owner');
  const label = t(`graduationPaths.criteria.${criterion.type}`);
  return (
    <Text size="sm">
      {criterion.type === 'time_since_last_belt'
        ? `${label}: ${t('graduationPaths.months', { months: criterion.minMonths ?? 0 })}`
        : `${label}: ${criterion.threshold}`}
    </Text>
  );
}

function TemplateCard({ template, sportName }: { template: PathTemplate; sportName: string }) {
  const { t } = useTranslation(['admin', 'owner', 'common']);
  const publish = usePublishTemplate();
  const [draft, setDraft] = useState<CriterionDraft[] | null>(null);
  const valid = draft !== null && draft.length > 0 && criteriaValid(draft);

  const submit = () => {
    if (!draft || !valid) return;
    publish.mutate(
      { templateId: template.id, criteria: draft.map(criterionOf) },
      {
        onSuccess: () => {
          setDraft(null);
          toast.success(t('graduationTemplates.published'));
        },
        onError: (error) =>
          toast.error(
            t('graduationTemplates.publishFailed'),
            error instanceof ApiError ? error.message : undefined,
          ),
      },
    );
  };

  return (
    <Card withBorder radius="md" data-testid={`graduation-template-${template.id}`}>
      <Stack gap="xs">
        <Group justify="space-between" align="flex-start">
          <Stack gap={2}>
            <Text fw={700}>{template.name}</Text>
            <Text size="sm" c="dimmed">
              {[
                t('graduationTemplates.version', { version: template.version }),
                // The template as first shipped carries no publication date.
                Date.parse(template.publishedAt) > 0 &&
                  t('graduationTemplates.publishedOn', {
                    date: format(parseISO(template.publishedAt), 'd MMM yyyy', { locale: getDateLocale() }),
                  }),
              ]
                .filter(Boolean)
                .join(' · ')}
            </Text>
          </Stack>
          <Badge variant="light">{sportName}</Badge>
        </Group>
        {draft === null ? (
          <>
            {template.criteria.map((criterion, index) => (
              <CriterionLine key={index} criterion={criterion} />
            ))}
            <Group>
              <Button
                variant="default"
                size="xs"
                onClick={() => setDraft(template.criteria.map(draftOf))}
                data-testid={`graduation-template-${template.id}-edit`}
              >
                {t('graduationTemplates.edit')}
              </Button>
            </Group>
          </>
        ) : (
          <>
            <CriteriaEditor criteria={draft} onChange={setDraft} />
            <Group justify="flex-end" gap="xs">
              <Button variant="default" onClick={() => setDraft(null)}>
                {t('common:buttons.cancel')}
              </Button>
              <Button
                onClick={submit}
                disabled={!valid}
                loading={publish.isPending}
                data-testid={`graduation-template-${template.id}-publish`}
              >
                {t('graduationTemplates.publish')}
              </Button>
            </Group>
          </>
        )}
      </Stack>
    </Card>
  );
}
