import { ActionIcon, Badge, Button, Group, Menu, Paper } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import type { EnrollmentState } from '@/utils/schedule/enrollmentState';

export interface ManagerActions {
  onEdit(): void;
  onEnroll(): void;
  onAssistants(): void;
  /** Only with at least one student. */
  onAttendance: (() => void) | null;
  onQrDisplay: (() => void) | null;
  /** Not for past classes. */
  onCancel: (() => void) | null;
  onReactivate: (() => void) | null;
  /** A professor or assistant who is also enrolled. */
  onLeaveAsStudent: (() => void) | null;
}

/** The bottom of the class detail: what the signed-in user can do with the class now. */
export function CourseActionButton({
  state,
  full,
  needsSubscription,
  busy,
  onJoin,
  onLeave,
  onSignIn,
  onQrScan,
  onQrDisplay,
  manager,
}: {
  state: EnrollmentState;
  full: boolean;
  needsSubscription: boolean;
  busy: boolean;
  onJoin(): void;
  onLeave(): void;
  onSignIn(): void;
  onQrScan(): void;
  onQrDisplay: (() => void) | null;
  manager: ManagerActions | null;
}) {
  const { t } = useTranslation('classes');
  let main;
  switch (state) {
    case 'past':
      main = <Button disabled>{t('courseModal.actionButton.past')}</Button>;
      break;
    case 'canceled':
      main = <Button disabled>{t('courseModal.actionButton.canceled')}</Button>;
      break;
    case 'not_authenticated':
      main = <Button onClick={onSignIn}>{t('courseModal.actionButton.login')}</Button>;
      break;
    case 'enrolled_as_student':
      main = (
        <Group gap="xs" wrap="nowrap">
          <Button variant="light" leftSection={<Icon name="qr_code_scanner" size={18} />} onClick={onQrScan}>
            {t('courseModal.actionButton.scan')}
          </Button>
          <Button color="red" variant="outline" onClick={onLeave} loading={busy} data-testid="course-leave">
            {t('courseModal.actionButton.leave')}
          </Button>
        </Group>
      );
      break;
    case 'enrolled_attended':
      main = (
        <Badge size="lg" color="green">
          {t('courseModal.actionButton.attended')}
        </Badge>
      );
      break;
    case 'enrolled_as_professor':
    case 'enrolled_as_assistant':
      main = (
        <Group gap="xs" wrap="nowrap">
          <Badge size="lg" variant="light">
            {state === 'enrolled_as_professor'
              ? t('courseModal.actionButton.professor')
              : t('courseModal.actionButton.assistant')}
          </Badge>
          {onQrDisplay && (
            <Button
              variant="light"
              leftSection={<Icon name="qr_code" size={18} />}
              onClick={onQrDisplay}
              data-testid="course-qr-display"
            >
              {t('courseModal.actionButton.qrDisplay')}
            </Button>
          )}
        </Group>
      );
      break;
    default:
      main = full ? (
        <Button disabled>{t('courseModal.actionButton.full')}</Button>
      ) : (
        <Button
          onClick={onJoin}
          loading={busy}
          leftSection={needsSubscription ? <Icon name="lock" size={18} /> : undefined}
          data-testid="course-join"
        >
          {t('courseModal.actionButton.join')}
        </Button>
      );
  }
  return (
    <Paper
      withBorder
      p="sm"
      radius="md"
      style={{ position: 'sticky', bottom: 0, zIndex: 2 }}
      data-testid="course-actions"
    >
      <Group justify="space-between" wrap="nowrap">
        {main}
        {manager && <ManagerMenu manager={manager} />}
      </Group>
    </Paper>
  );
}

function ManagerMenu({ manager }: { manager: ManagerActions }) {
  const { t } = useTranslation('classes');
  return (
    <Menu position="top-end" withinPortal>
      <Menu.Target>
        <ActionIcon
          variant="light"
          size="lg"
          aria-label={t('courseModal.sheets.actionsTitle')}
          data-testid="course-more"
        >
          <Icon name="more_vert" size={22} />
        </ActionIcon>
      </Menu.Target>
      <Menu.Dropdown>
        <Menu.Label>{t('courseModal.sheets.actionsTitle')}</Menu.Label>
        <Menu.Item
          leftSection={<Icon name="edit" size={18} />}
          onClick={manager.onEdit}
          data-testid="course-action-edit"
        >
          {t('courseModal.sheets.edit')}
        </Menu.Item>
        <Menu.Item
          leftSection={<Icon name="group_add" size={18} />}
          onClick={manager.onEnroll}
          data-testid="course-action-enroll"
        >
          {t('courseModal.sheets.enroll')}
        </Menu.Item>
        <Menu.Item leftSection={<Icon name="supervisor_account" size={18} />} onClick={manager.onAssistants}>
          {t('courseModal.sheets.assistants')}
        </Menu.Item>
        {manager.onAttendance && (
          <Menu.Item leftSection={<Icon name="fact_check" size={18} />} onClick={manager.onAttendance}>
            {t('courseModal.sheets.attendance')}
          </Menu.Item>
        )}
        {manager.onQrDisplay && (
          <Menu.Item leftSection={<Icon name="qr_code" size={18} />} onClick={manager.onQrDisplay}>
            {t('courseModal.actionButton.qrDisplay')}
          </Menu.Item>
        )}
        {manager.onCancel && (
          <Menu.Item
            color="red"
            leftSection={<Icon name="event_busy" size={18} />}
            onClick={manager.onCancel}
            data-testid="course-action-cancel"
          >
            {t('courseModal.sheets.cancel')}
          </Menu.Item>
        )}
        {manager.onReactivate && (
          <Menu.Item
            leftSection={<Icon name="event_available" size={18} />}
            onClick={manager.onReactivate}
            data-testid="course-action-reactivate"
          >
            {t('courseModal.sheets.reactivate')}
          </Menu.Item>
        )}
        {manager.onLeaveAsStudent && (
          <Menu.Item
            color="red"
            leftSection={<Icon name="logout" size={18} />}
            onClick={manager.onLeaveAsStudent}
          >
            {t('courseModal.sheets.leaveAsStudent')}
          </Menu.Item>
        )}
      </Menu.Dropdown>
    </Menu>
  );
}
