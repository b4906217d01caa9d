import { Button, Center, Stack, Text, Title } from '@mantine/core';
import { Link } from '@tanstack/react-router';

export function NotFoundScreen() {
  return (
    <Center w="100%" h="100%">
      <Stack align="center" gap="md">
        <Title order={2}>404</Title>
        <Text c="dimmed">Cette page n’existe pas.</Text>
        <Button component={Link} to="/">
          Retour à l’accueil
        </Button>
      </Stack>
    </Center>
  );
}
