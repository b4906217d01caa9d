import { createFileRoute } from '@tanstack/react-router';
import { StartScreen } from '@/components/StartScreen';

export const Route = createFileRoute('/')({
  component: StartScreen,
});
