import { ActionIcon, Button, Group, Paper, Stack, Text, Textarea } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CourseCard } from '@/components/course/CourseCards';
import { canChangeNote, NOTE_MAX_CHARS, noteSave } from '@/components/course/courseRules';
import { Icon } from '@/components/Icon';
import { useAddClassNote, useDeleteClassNote, useUpdateClassNote } from '@/hooks/classes/useClassMutations';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import type { Class, ClassNote } from '@/services/classTypes';

/** One note being written: a new one (`note` null) or an existing one. */
function NoteEditor({
  note,
  onSave,
  onDelete,
  onDone,
  busy,
}: {
  note: ClassNote | null;
  onSave(text: string): void;
  onDelete(): void;
  onDone(): void;
  busy: boolean;
}) {
  const { t } = useTranslation(['classes', 'common']);
  const [text, setText] = useState(note?.notes ?? '');
  const outcome = noteSave(text, note?.notes ?? null);
  const save = () => {
    if (outcome === 'save') onSave(text.trim());
    else if (outcome === 'delete') onDelete();
  };
  return (
    <Stack gap={4}>
      <Textarea
        autosize
        minRows={2}
        value={text}
        maxLength={NOTE_MAX_CHARS}
        onChange={(event) => setText(event.currentTarget.value)}
        placeholder={t('courseModal.notesCard.placeholder')}
        data-testid="course-note-input"
      />
      <Group justify="space-between">
        <Text size="xs" c={outcome === 'too_long' ? 'red' : 'dimmed'} data-testid="course-note-counter">
          {text.length}/{NOTE_MAX_CHARS}
        </Text>
        <Group gap="xs">
          <Button size="compact-sm" variant="default" onClick={onDone}>
            {t('common:buttons.cancel')}
          </Button>
          <Button
            size="compact-sm"
            onClick={save}
            loading={busy}
            disabled={outcome === 'unchanged' || outcome === 'too_long'}
            data-testid="course-note-save"
          >
            {t('common:buttons.save')}
          </Button>
        </Group>
      </Group>
    </Stack>
  );
}

/** The teaching team's notes on a class. */
export function CourseNotes({
  cls,
  userId,
  canEditAnyNote,
}: {
  cls: Class;
  userId: number | null;
  canEditAnyNote: boolean;
}) {
  const { t } = useTranslation(['classes', 'common']);
  const add = useAddClassNote(cls.academy_id);
  const update = useUpdateClassNote(cls.academy_id);
  const remove = useDeleteClassNote(cls.academy_id);
  // "new" while writing a new note, a note id while changing that one.
  const [editing, setEditing] = useState<'new' | number | null>(null);
  const notes = cls.notes ?? [];
  const failed = (error: Error) => toast.error(t('common:errors.title'), error.message);

  const askDelete = (note: ClassNote) =>
    showAlert({
      title: t('courseModal.notesCard.deleteTitle'),
      message: t('courseModal.notesCard.deleteMessage'),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('common:buttons.delete'),
          style: 'destructive',
          onPress: () =>
            remove.mutate(
              { classId: cls.id, noteId: note.id },
              { onSuccess: () => setEditing(null), onError: failed },
            ),
        },
      ],
    });

  return (
    <CourseCard
      title={t('courseModal.notesCard.title')}
      testId="course-notes"
      action={
        editing === null && (
          <Button
            size="compact-sm"
            variant="light"
            onClick={() => setEditing('new')}
            data-testid="course-note-add"
          >
            {t('courseModal.notesCard.add')}
          </Button>
        )
      }
    >
      <Text size="xs" c="dimmed">
        {t('courseModal.notesCard.visibility')}
      </Text>
      {editing === 'new' && (
        <NoteEditor
          note={null}
          busy={add.isPending}
          onSave={(text) =>
            add.mutate(
              { classId: cls.id, notes: text },
              { onSuccess: () => setEditing(null), onError: failed },
            )
          }
          onDelete={() => setEditing(null)}
          onDone={() => setEditing(null)}
        />
      )}
      {notes.length === 0 && editing !== 'new' && <Text c="dimmed">{t('courseModal.notesCard.empty')}</Text>}
      {notes.map((note) =>
        editing === note.id ? (
          <NoteEditor
            key={note.id}
            note={note}
            busy={update.isPending}
            onSave={(text) =>
              update.mutate(
                { classId: cls.id, noteId: note.id, notes: text },
                { onSuccess: () => setEditing(null), onError: failed },
              )
            }
            onDelete={() => askDelete(note)}
            onDone={() => setEditing(null)}
          />
        ) : (
          <Paper key={note.id} withBorder p="xs" radius="sm" data-testid={`course-note-${note.id}`}>
            <Group justify="space-between" wrap="nowrap" align="flex-start">
              <Stack gap={2}>
                <Text style={{ whiteSpace: 'pre-wrap' }}>{note.notes}</Text>
                {note.author && (
                  <Text size="xs" c="dimmed" data-testid="course-note-author">
                    {`${note.author.firstName ?? ''} ${note.author.lastName ?? ''}`.trim()}
                  </Text>
                )}
              </Stack>
              {canChangeNote(note, userId, canEditAnyNote) && (
                <Group gap={2} wrap="nowrap">
                  <ActionIcon
                    variant="subtle"
                    aria-label={t('common:buttons.edit')}
                    onClick={() => setEditing(note.id)}
                  >
                    <Icon name="edit" size={18} />
                  </ActionIcon>
                  <ActionIcon
                    variant="subtle"
                    color="red"
                    aria-label={t('common:buttons.delete')}
                    onClick={() => askDelete(note)}
                  >
                    <Icon name="delete" size={18} />
                  </ActionIcon>
                </Group>
              )}
            </Group>
          </Paper>
        ),
      )}
    </CourseCard>
  );
}
