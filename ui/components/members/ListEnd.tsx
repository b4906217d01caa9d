import { Button, Center, Loader } from '@mantine/core';
import { useIntersection } from '@mantine/hooks';
import { useEffect } from 'react';

/** How far below the visible area the end of the list asks for the next page. */
const AHEAD = '200px';

/**
 * The end of a paged list: coming into view loads the next page, with a small loader row while
 * it comes. The button does the same for keyboards and assistive technologies, which may reach
 * the end without scrolling it into view.
 */
export function ListEnd({
  hasNextPage,
  isFetchingNextPage,
  fetchNextPage,
  moreLabel,
}: {
  hasNextPage: boolean;
  isFetchingNextPage: boolean;
  fetchNextPage(): unknown;
  moreLabel: string;
}) {
  const { ref, entry } = useIntersection({ rootMargin: AHEAD });
  const inView = entry?.isIntersecting ?? false;

  // Rerun when a page arrives: an end still in view (a short page) asks for the next one.
  useEffect(() => {
    if (inView && hasNextPage && !isFetchingNextPage) void fetchNextPage();
  }, [inView, hasNextPage, isFetchingNextPage, fetchNextPage]);

  if (!hasNextPage) return null;
  return (
    <Center ref={ref} py="xs" data-testid="list-end">
      {isFetchingNextPage ? (
        <Loader size="sm" data-testid="list-loading-more" />
      ) : (
        <Button variant="subtle" size="compact-sm" onClick={() => void fetchNextPage()}>
          {moreLabel}
        </Button>
      )}
    </Center>
  );
}
