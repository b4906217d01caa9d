import { choosePrepaint } from '@/lib/prepaint/choose';
import { fillSlots, type PrepaintData } from '@/lib/prepaint/markup';
import {
  ACTION_ATTRIBUTE,
  CHOSEN_ATTRIBUTE,
  PATH_ATTRIBUTE,
  PREPAINT_DATA_ID,
  PREPAINT_ELEMENT_ID,
  PREPAINT_THEME_ID,
  SUBMITTED_ATTRIBUTE,
} from '@/lib/prepaint/shared';

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/**
 * Runs in the page shell, before the application's script has even been fetched: builds the
 * early screen the address asks for, if any, to put in place of the word mark. Its form takes
 * input at once; a submission, or a click on one of its choices, waits for the application, which
 * takes over what was typed and carries out what was asked.
 */
function buildEarlyScreen(): HTMLElement | null {
  const data = document.getElementById(PREPAINT_DATA_ID)?.textContent;
  if (!data) return null;
  const choice = choosePrepaint({
    pathname: location.pathname,
    search: location.search,
    read,
    locales: navigator.languages?.length ? navigator.languages : [navigator.language],
    prefersDark: matchMedia('(prefers-color-scheme: dark)').matches,
  });
  if (!choice) return null;
  const { styles, screens, fonts } = JSON.parse(data) as PrepaintData;
  const screen = screens[choice.screen];
  const markup = screen && fillSlots(screen, choice.language);
  if (!markup) return null;
  const root = document.documentElement;
  root.lang = choice.language;
  root.setAttribute('data-mantine-color-scheme', choice.scheme);
  // In place before the style sheet arrives: added once everything is drawn, the variables
  // would have every style computed again in the first frame.
  const theme = document.createElement('style');
  theme.id = PREPAINT_THEME_ID;
  theme.textContent = styles[choice.scheme];
  document.head.append(theme);
  // Only this screen's faces: each one preloaded would hold the first paint until it is decoded.
  for (const href of fonts[choice.screen]) {
    const font = document.createElement('link');
    Object.assign(font, { rel: 'preload', as: 'font', type: 'font/woff2', crossOrigin: '', href });
    document.head.append(font);
  }
  const early = document.createElement('div');
  early.id = PREPAINT_ELEMENT_ID;
  early.setAttribute(PATH_ATTRIBUTE, choice.path);
  early.innerHTML = markup;
  early.querySelector('form')?.addEventListener('submit', (event) => {
    event.preventDefault();
    (event.currentTarget as HTMLFormElement).setAttribute(SUBMITTED_ATTRIBUTE, '');
  });
  early.addEventListener('click', (event) => {
    const action = (event.target as Element).closest(`[${ACTION_ATTRIBUTE}]`);
    if (!action) return;
    event.preventDefault();
    early.setAttribute(CHOSEN_ATTRIBUTE, action.getAttribute(ACTION_ATTRIBUTE)!);
  });
  return early;
}

/**
 * The script sits at the top of the page shell, ahead of the style sheet (a script after a style
 * sheet would wait for it): the screen is built while the style sheet is on its way, and is in
 * place for the very first paint.
 */
function whenShellParsed(then: (boot: HTMLElement) => void): void {
  const boot = document.getElementById('boot');
  if (boot) return then(boot);
  const observer = new MutationObserver(() => {
    const found = document.getElementById('boot');
    if (!found) return;
    observer.disconnect();
    then(found);
  });
  observer.observe(document.documentElement, { childList: true, subtree: true });
}

const early = buildEarlyScreen();
if (early) whenShellParsed((boot) => boot.replaceWith(early));
