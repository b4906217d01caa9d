import { useScreenSearchParams } from '@/components/navigation/modalLocation';

/** A query value as the router writes it: JSON when it reads as JSON, else the text itself. */
function readValue(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

/**
 * The query of a modal screen, read through the route's own validation. A modal screen is drawn
 * while the router stands on its caller, so the route's `useSearch` would read the caller's match.
 */
export function useModalSearch<T>(validate: (search: Record<string, unknown>) => T): T {
  const params = useScreenSearchParams();
  const raw: Record<string, unknown> = {};
  params.forEach((value, name) => {
    raw[name] = readValue(value);
  });
  return validate(raw);
}
