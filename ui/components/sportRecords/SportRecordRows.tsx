import { Text } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ProfileRow, ProfileSection } from '@/components/profile/ProfileSection';
import { useCanEditSportRecords, useCanViewUserCondition } from '@/hooks/sportRecords/access';
import { ConditionBadge } from './ConditionBadge';
import { isConditionValue } from './conditions';

/** Where the member's condition form opens, with what he has told so far. */
export function conditionFormSearch(userId: number, condition?: string | null, description?: string | null) {
  return {
    userId,
    ...(condition ? { currentCondition: condition } : {}),
    ...(description ? { currentDescription: description } : {}),
  };
}

/**
 * The sport profile section of the account hub and of a member's profile: his belt history, his
 * profiles per sport, his condition and his federation licences, each for those allowed to.
 */
export function SportRecordRows({
  userId,
  condition,
  conditionDescription,
}: {
  userId: number;
  condition?: string | null;
  conditionDescription?: string | null;
}) {
  const { t } = useTranslation(['profile', 'common', 'federationLicenses']);
  const router = useRouter();
  const editor = useCanEditSportRecords(userId);
  const seesCondition = useCanViewUserCondition(userId);
  const routes = router.routesByPath as unknown as Record<string, unknown>;
  const go = (to: string, search?: Record<string, unknown>) =>
    void router.navigate({ to: to as '/', ...(search ? { search: search as never } : {}) });

  return (
    <ProfileSection title={t('sportProfileSection')} testId="sport-profile-section">
      {routes['/graduation-history/$id'] !== undefined && (
        <ProfileRow
          icon="military_tech"
          label={t('graduationHistory.viewButton')}
          onPress={() => go(`/graduation-history/${userId}`)}
          testId="row-graduation-history"
        />
      )}
      <ProfileRow
        icon="sports_kabaddi"
        label={t('sportProfiles.title')}
        onPress={() => go(`/sport-profiles/${userId}`)}
        testId="row-sport-profiles"
      />
      {seesCondition && (
        <ProfileRow
          icon="favorite"
          label={t('common:condition.title')}
          onPress={
            editor
              ? () => go('/condition-form', conditionFormSearch(userId, condition, conditionDescription))
              : undefined
          }
          testId="row-condition"
          value={
            isConditionValue(condition) ? (
              <>
                <ConditionBadge condition={condition} withLabel />
                {conditionDescription && (
                  <Text size="sm" c="dimmed" lineClamp={2}>
                    {conditionDescription}
                  </Text>
                )}
              </>
            ) : (
              t('condition.notSet')
            )
          }
        />
      )}
      {editor && (
        <ProfileRow
          icon="badge"
          label={t('federationLicenses:title')}
          onPress={() => go(`/federation-licenses/${userId}`)}
          testId="row-licenses"
        />
      )}
    </ProfileSection>
  );
}
