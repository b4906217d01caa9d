import { Button, Paper, SimpleGrid, Stack, Text, Textarea, UnstyledButton } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { Icon } from '@/components/Icon';
import {
  CONDITION_LOOK,
  CONDITION_OPTIONS,
  conditionColor,
  isConditionValue,
} from '@/components/sportRecords/conditions';
import { useSetUserCondition } from '@/hooks/sportRecords/useSportRecords';
import { toast } from '@/lib/toast';
import type { ConditionValue } from '@/services/sportRecordsApi';

const MAX_DESCRIPTION = 500;

interface ConditionFormSearch {
  userId?: number;
  currentCondition?: ConditionValue;
  currentDescription?: string;
}

export const Route = createFileRoute('/condition-form')({
  validateSearch: (search: Record<string, unknown>): ConditionFormSearch => ({
    ...(Number(search.userId) > 0 ? { userId: Number(search.userId) } : {}),
    ...(isConditionValue(search.currentCondition) ? { currentCondition: search.currentCondition } : {}),
    ...(typeof search.currentDescription === 'string'
      ? { currentDescription: search.currentDescription }
      : {}),
  }),
  component: ConditionFormScreen,
});

function ConditionFormScreen() {
  const { t } = useTranslation('common');
  const { userId, currentCondition, currentDescription } = Route.useSearch();
  const close = useCloseModal();
  return (
    <ModalFrame onClose={close} label={t('condition.title')}>
      {userId ? (
        <ConditionForm
          userId={userId}
          initial={currentCondition ?? null}
          initialDescription={currentDescription ?? ''}
          onDone={close}
        />
      ) : null}
    </ModalFrame>
  );
}

function ConditionForm({
  userId,
  initial,
  initialDescription,
  onDone,
}: {
  userId: number;
  initial: ConditionValue | null;
  initialDescription: string;
  onDone(): void;
}) {
  const { t } = useTranslation('common');
  const [condition, setCondition] = useState<ConditionValue | null>(initial);
  const [description, setDescription] = useState(initialDescription.slice(0, MAX_DESCRIPTION));
  const save = useSetUserCondition(userId);

  const submit = () => {
    if (!condition) return;
    const text = description.trim();
    save.mutate(
      { condition, description: text ? text : null },
      {
        onSuccess: () => {
          toast.success(t('condition.saved'));
          onDone();
        },
        onError: (error) => toast.error(error.message || t('errors.generic')),
      },
    );
  };

  return (
    <Stack gap="md" data-testid="condition-form">
      <Text fw={700} size="lg">
        {t('condition.title')}
      </Text>
      <SimpleGrid cols={2} spacing="sm">
        {CONDITION_OPTIONS.map((value) => {
          const chosen = value === condition;
          const color = conditionColor(value);
          return (
            <UnstyledButton
              key={value}
              onClick={() => setCondition(value)}
              aria-pressed={chosen}
              data-testid={`condition-option-${value}`}
            >
              <Paper
                withBorder
                radius="md"
                p="md"
                style={{
                  borderColor: chosen ? color : undefined,
                  borderWidth: chosen ? 2 : 1,
                  textAlign: 'center',
                }}
              >
                <Stack gap={4} align="center">
                  <Icon name={CONDITION_LOOK[value].icon} size={28} color={color} />
                  <Text size="sm" fw={chosen ? 700 : 500}>
                    {t(`condition.values.${value}`)}
                  </Text>
                </Stack>
              </Paper>
            </UnstyledButton>
          );
        })}
      </SimpleGrid>
      <Textarea
        label={t('condition.descriptionLabel')}
        placeholder={t('condition.descriptionPlaceholder')}
        value={description}
        onChange={(event) => setDescription(event.currentTarget.value.slice(0, MAX_DESCRIPTION))}
        autosize
        minRows={3}
        description={`${description.length}/${MAX_DESCRIPTION}`}
        inputWrapperOrder={['label', 'input', 'description']}
        data-testid="condition-description"
      />
      <Button onClick={submit} disabled={!condition} loading={save.isPending} data-testid="condition-save">
        {t('condition.save')}
      </Button>
    </Stack>
  );
}
