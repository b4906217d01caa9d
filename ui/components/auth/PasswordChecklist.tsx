import { Group, List, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { checkPassword, type PasswordChecks } from '@/utils/passwordRules';

const LINES: (keyof PasswordChecks)[] = ['minLength', 'uppercase', 'digit', 'specialChar'];

/** The live list of password rules under a new-password field; each line turns green when met. */
export function PasswordChecklist({ password }: { password: string }) {
  const { t } = useTranslation('validation');
  const checks = checkPassword(password);
  return (
    <List spacing={2} size="sm" listStyleType="none" data-testid="password-checklist">
      {LINES.map((line) => (
        <List.Item key={line} data-met={checks[line]}>
          <Group gap={6} wrap="nowrap">
            <Icon
              name={checks[line] ? 'check_circle' : 'radio_button_unchecked'}
              size={16}
              color={checks[line] ? 'var(--mantine-color-green-7)' : 'var(--mantine-color-dimmed)'}
            />
            <Text size="sm" c={checks[line] ? 'green.7' : 'dimmed'}>
              {t(`password.requirements.${line}`)}
            </Text>
          </Group>
        </List.Item>
      ))}
    </List>
  );
}
