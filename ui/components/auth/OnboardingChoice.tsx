import { Anchor, Card, Progress, SimpleGrid, Stack, Text, Title, UnstyledButton } from '@mantine/core';
import { useLayoutEffect, useRef, type ReactElement, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { AuthSplitFrame } from '@/components/auth/AuthSplitFrame';
import { Icon } from '@/components/Icon';
import { ACTION_ATTRIBUTE, type PrepaintAction } from '@/lib/prepaint/shared';

/** The onboarding's frame: the progress (from the account step on) above the step drawn. */
export function OnboardingFrame({
  progress,
  step,
  children,
}: {
  progress: number | null;
  step: number;
  children: ReactNode;
}) {
  return (
    <AuthSplitFrame>
      <Stack gap="lg">
        {progress !== null && <Progress value={progress} size="sm" aria-hidden="true" />}
        <div key={step}>{children}</div>
      </Stack>
    </AuthSplitFrame>
  );
}

export interface OnboardingChoiceProps {
  onChoose(action: Exclude<PrepaintAction, 'login'>): void;
  /** The sign-in link: a router link in the application, a plain anchor before it. */
  renderLoginLink(props: Record<string, unknown>): ReactElement;
  /** The choice to give the focus to when drawn (it had it on the early screen). */
  focused?: PrepaintAction | null;
}

/**
 * The onboarding's first step as drawn. The same component draws the screen the page shell paints
 * before the application has loaded (see `lib/prepaint`); each choice carries the action a click
 * on the early screen holds for the application.
 */
export function OnboardingChoice({ onChoose, renderLoginLink, focused }: OnboardingChoiceProps) {
  const { t } = useTranslation(['onboarding', 'auth']);
  const ownRef = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (focused) ownRef.current?.querySelector<HTMLElement>(`[${ACTION_ATTRIBUTE}="${focused}"]`)?.focus();
  }, [focused]);
  const choice = (action: 'create' | 'join', icon: string, title: string, description: string) => (
    <UnstyledButton onClick={() => onChoose(action)} {...{ [ACTION_ATTRIBUTE]: action }}>
      <Card withBorder padding="lg" h="100%">
        <Stack gap="xs">
          <Icon name={icon} size={32} />
          <Text fw={600}>{title}</Text>
          <Text size="sm" c="dimmed">
            {description}
          </Text>
        </Stack>
      </Card>
    </UnstyledButton>
  );
  return (
    <Stack gap="lg" ref={ownRef}>
      <Title order={2}>{t('choice.title')}</Title>
      <SimpleGrid cols={{ base: 1, sm: 2 }}>
        {choice(
          'create',
          'add_business',
          t('choice.createAcademy.title'),
          t('choice.createAcademy.description'),
        )}
        {choice('join', 'group_add', t('choice.joinAcademy.title'), t('choice.joinAcademy.description'))}
      </SimpleGrid>
      <Text size="sm" ta="center">
        {/* One text node, as the page shell's copy has: split in two, French text shaped differently. */}
        {`${t('auth:signup.alreadyHaveAccount')} `}
        <Anchor renderRoot={(root) => renderLoginLink({ ...root, [ACTION_ATTRIBUTE]: 'login' })}>
          {t('auth:signup.loginLink')}
        </Anchor>
      </Text>
    </Stack>
  );
}
