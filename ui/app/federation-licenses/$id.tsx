import {
  ActionIcon,
  Box,
  Button,
  Center,
  Drawer,
  Group,
  Loader,
  Paper,
  Stack,
  Text,
  Tooltip,
  UnstyledButton,
} from '@mantine/core';
import { createFileRoute, useRouter } from '@tanstack/react-router';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { Icon } from '@/components/Icon';
import { useCanViewUserFederationLicenses } from '@/hooks/sportRecords/access';
import { useFederations, useUserFederationLicenses } from '@/hooks/sportRecords/useSportRecords';
import { toast } from '@/lib/toast';
import type { Federation, FederationLicense } from '@/services/sportRecordsApi';
import { useCurrentLanguage } from '@/stores/languageStore';

export const Route = createFileRoute('/federation-licenses/$id')({
  component: FederationLicensesScreen,
});

const COPIED_MS = 3000;

function FederationLicensesScreen() {
  const { t } = useTranslation('federationLicenses');
  const close = useCloseModal();
  const { id } = Route.useParams();
  const userId = Number(id) > 0 ? Number(id) : null;
  return (
    <ModalFrame onClose={close} label={t('title')}>
      <FederationLicenses userId={userId} />
    </ModalFrame>
  );
}

function FederationLogo({ federation }: { federation?: Federation }) {
  return (
    <Center w={44} h={44} bg="dark.7" style={{ borderRadius: 8, flexShrink: 0 }}>
      {federation?.logoUrl ? (
        <img src={federation.logoUrl} alt="" width={36} height={36} style={{ objectFit: 'contain' }} />
      ) : (
        <Icon name="badge" size={24} color="white" />
      )}
    </Center>
  );
}

function FederationLicenses({ userId }: { userId: number | null }) {
  const { t } = useTranslation('federationLicenses');
  const router = useRouter();
  const editor = useCanViewUserFederationLicenses(userId);
  const licenses = useUserFederationLicenses(userId);
  const federations = useFederations();
  const [choosing, setChoosing] = useState(false);
  const list = editor ? (licenses.data ?? []) : [];
  const held = new Set(list.map((license) => license.federationSlug));
  const open = (federations.data ?? []).filter((federation) => !held.has(federation.slug));

  const openForm = (federation: Federation | undefined, slug: string, license?: FederationLicense) => {
    setChoosing(false);
    void router.navigate({
      to: '/federation-license-form' as '/',
      search: {
        userId,
        federationSlug: slug,
        ...(license
          ? {
              licenseId: license.id,
              primaryIdentifier: license.primaryIdentifier,
              ...(license.expiresAt ? { expiresAt: license.expiresAt } : {}),
            }
          : {}),
        ...(federation?.name || license?.federationName
          ? { federationName: federation?.name ?? license?.federationName }
          : {}),
      } as never,
    });
  };
  const add = () => {
    if (open.length === 1) openForm(open[0], open[0]!.slug);
    else setChoosing(true);
  };

  return (
    <Stack gap="md" data-testid="federation-licenses">
      <Box>
        <Text fw={700} size="lg">
          {t('title')}
        </Text>
        <Text size="sm" c="dimmed">
          {t(editor ? 'subtitle' : 'subtitleView')}
        </Text>
      </Box>
      {editor && licenses.isLoading ? (
        <Center p="lg">
          <Loader />
        </Center>
      ) : list.length === 0 ? (
        <Stack align="center" gap={4} py="lg" data-testid="licenses-empty">
          <Icon name="badge" size={40} color="var(--mantine-color-dimmed)" />
          <Text fw={600}>{t('empty')}</Text>
          {editor && (
            <Text size="sm" c="dimmed">
              {t('emptyHint')}
            </Text>
          )}
        </Stack>
      ) : (
        list.map((license) => {
          const federation = federations.data?.find((entry) => entry.slug === license.federationSlug);
          return (
            <LicenseCard
              key={license.id}
              license={license}
              federation={federation}
              onOpen={editor ? () => openForm(federation, license.federationSlug, license) : undefined}
            />
          );
        })
      )}
      {editor && open.length > 0 && (
        <Box pos="sticky" bottom={0} bg="var(--mantine-color-body)" py="xs">
          <Button
            fullWidth
            leftSection={<Icon name="add" size={20} />}
            onClick={add}
            data-testid="license-add"
          >
            {t('addLicense')}
          </Button>
        </Box>
      )}
      <Drawer
        opened={choosing}
        onClose={() => setChoosing(false)}
        position="bottom"
        size="50%"
        title={t('selectFederation')}
      >
        <Stack gap="xs">
          {open.map((federation) => (
            <UnstyledButton
              key={federation.slug}
              onClick={() => openForm(federation, federation.slug)}
              data-testid={`federation-choice-${federation.slug}`}
            >
              <Group wrap="nowrap">
                <FederationLogo federation={federation} />
                <Text fw={600}>{federation.name}</Text>
              </Group>
            </UnstyledButton>
          ))}
        </Stack>
      </Drawer>
    </Stack>
  );
}

function LicenseCard({
  license,
  federation,
  onOpen,
}: {
  license: FederationLicense;
  federation?: Federation;
  onOpen?: () => void;
}) {
  const { t } = useTranslation('federationLicenses');
  const language = useCurrentLanguage();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const name = federation?.name ?? license.federationName ?? license.federationSlug;
  const expiry = license.expiresAt
    ? new Intl.DateTimeFormat(language, {
        day: '2-digit',
        month: 'short',
        year: 'numeric',
        timeZone: 'UTC',
      }).format(new Date(license.expiresAt.slice(0, 10) + 'T00:00:00Z'))
    : null;
  const copy = async () => {
    await navigator.clipboard.writeText(license.primaryIdentifier);
    toast.success(t('toast.copied'));
    setCopied(true);
  };

  const body = (
    <Group wrap="nowrap" gap="sm" style={{ flex: 1, minWidth: 0 }}>
      <FederationLogo federation={federation} />
      <Stack gap={0} style={{ minWidth: 0 }}>
        <Text fw={600}>{name}</Text>
        <Text ff="monospace" style={{ overflowWrap: 'anywhere' }} data-testid="license-number-text">
          {license.primaryIdentifier}
        </Text>
        {expiry &&
          (license.expired ? (
            <Text size="xs" c="red" data-testid="license-expired">
              {t('fields.expired')}
            </Text>
          ) : (
            <Text size="xs" c="dimmed">
              {t('fields.expiresOn', { date: expiry })}
            </Text>
          ))}
      </Stack>
    </Group>
  );
  return (
    <Paper withBorder radius="md" p="sm" data-testid={`license-${license.federationSlug}`}>
      <Group wrap="nowrap" gap="xs">
        {onOpen ? (
          <UnstyledButton onClick={onOpen} style={{ flex: 1, minWidth: 0 }}>
            {body}
          </UnstyledButton>
        ) : (
          body
        )}
        <Tooltip label={t('copy')}>
          <ActionIcon
            variant="light"
            size="lg"
            aria-label={t('copy')}
            onClick={() => void copy()}
            color={copied ? 'green' : undefined}
            data-testid="license-copy"
          >
            <Icon name={copied ? 'check' : 'content_copy'} size={20} />
          </ActionIcon>
        </Tooltip>
      </Group>
    </Paper>
  );
}
