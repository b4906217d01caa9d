import { useLocation } from '@tanstack/react-router';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { pageTitle } from '@/utils/pageTitle';

/** Keeps the document title on the current screen's, in the current language. */
export function useWebPageTitle(): void {
  const pathname = useLocation({ select: (location) => location.pathname });
  const { t, i18n } = useTranslation('navigation');
  useEffect(() => {
    document.title = pageTitle(pathname, (key) => t(key));
  }, [pathname, t, i18n.language]);
}
