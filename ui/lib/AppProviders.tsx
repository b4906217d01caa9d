import { QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider } from '@tanstack/react-router';
import { I18nextProvider } from 'react-i18next';
import { AlertHost } from '@/components/feedback/AlertHost';
import { ToastHost } from '@/components/feedback/ToastHost';
import { AuthProvider } from '@/hooks/auth/AuthProvider';
import { i18n } from '@/i18n/i18n';
import { LanguageGate } from '@/lib/LanguageGate';
import { StartupGate } from '@/lib/StartupGate';
import { ThemeController } from '@/lib/ThemeController';
import { queryClient } from '@/lib/queryClient';
import { router } from '@/lib/router';

/**
 * Providers, outermost first: texts, query cache, theme (with the alert and toast hosts),
 * session. Nothing below the language gate is drawn before the stored language applies, and
 * the start-up gate holds the screens until the stored session has been restored.
 */
export function AppProviders() {
  return (
    <I18nextProvider i18n={i18n}>
      <QueryClientProvider client={queryClient}>
        <ThemeController>
          <LanguageGate>
            <AuthProvider>
              <StartupGate>
                <RouterProvider router={router} />
              </StartupGate>
            </AuthProvider>
            <AlertHost />
            <ToastHost />
          </LanguageGate>
        </ThemeController>
      </QueryClientProvider>
    </I18nextProvider>
  );
}
