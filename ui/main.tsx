import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '@mantine/core/styles.css';
import '@/lib/fonts.css';
import { startCrashReporting } from '@/lib/crashReporting';
import { loadFonts } from '@/lib/fonts';
import { AppProviders } from '@/lib/AppProviders';
import { dismissBootShellOnFirstDraw } from '@/lib/bootShell';
import { preloadFirstScreen } from '@/lib/firstScreen';
import { dismissPrepaintAwayFrom } from '@/lib/prepaint/takeover';
import { queryClient } from '@/lib/queryClient';
import { router } from '@/lib/router';
import { connectAcademyRecords } from '@/hooks/academies/academyRecords';
// Persisted containers load their stored state as soon as they exist; start the ones every
// screen depends on before the first render.
import '@/stores/environmentStore';
import '@/stores/languageStore';

startCrashReporting();
connectAcademyRecords(queryClient);
void loadFonts();
void preloadFirstScreen(router);
dismissPrepaintAwayFrom(router);

const container = document.getElementById('root');
if (!container) throw new Error('The page shell has no #root element');
dismissBootShellOnFirstDraw(container);

createRoot(container).render(
  <StrictMode>
    <AppProviders />
  </StrictMode>,
);
