import { Stack, Text, Title } from '@mantine/core';

interface BrandMarkProps {
  tagline?: string;
}

/** The product's word mark, used wherever the application introduces itself. */
export function BrandMark({ tagline }: BrandMarkProps) {
  return (
    <Stack gap={4} align="center">
      <Title order={1} fz={56} fw={800} lts={2} tt="uppercase" data-testid="brand-title">
        Dojova
      </Title>
      {tagline ? (
        <Text c="dimmed" size="lg" ta="center">
          {tagline}
        </Text>
      ) : null}
    </Stack>
  );
}
