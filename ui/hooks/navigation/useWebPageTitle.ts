import { useLocation } from '@tanstack/react-router';
import { useEffect, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { routeTitles } from '@/components/navigation/screens';
import { useScreens } from '@/hooks/navigation/useScreens';
import { pageTitle } from '@/utils/pageTitle';

/** Keeps the document title on the current screen's, in the current language. */
export function useWebPageTitle(): void {
  const pathname = useLocation({ select: (location) => location.pathname });
  const screens = useScreens();
  const titles = useMemo(() => routeTitles(screens), [screens]);
  const { t, i18n } = useTranslation('navigation');
  useEffect(() => {
    document.title = pageTitle(pathname, titles, (key) => t(key));
  }, [pathname, titles, t, i18n.language]);
}
