import { Modal } from '@mantine/core';
import { ClassItem } from '@/components/schedule/ClassItem';
import type { ScheduleCards } from '@/components/schedule/useScheduleCards';
import type { ScheduleItem } from '@/utils/recurrence/types';

/** The card of an item picked in a grid, where it can be opened or joined. */
export function CardSheet({
  cards,
  item,
  onClose,
}: {
  cards: ScheduleCards;
  item: ScheduleItem | null;
  onClose(): void;
}) {
  return (
    <Modal opened={item !== null} onClose={onClose} withCloseButton={false} centered padding="xs" size="md">
      {item && (
        <ClassItem
          item={item}
          state={cards.stateOf(item)}
          design="classic"
          locked={cards.isLocked(item)}
          onOpen={(picked) => {
            onClose();
            cards.onOpen(picked);
          }}
          onJoin={(picked) => {
            onClose();
            cards.onJoin(picked);
          }}
        />
      )}
    </Modal>
  );
}
