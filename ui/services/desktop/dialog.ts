import { invoke } from './bridge';

/** The dialog's icon. */
export type DialogKind = 'info' | 'warning' | 'error';

export interface ConfirmDialogOptions {
  title?: string;
  kind?: DialogKind;
  okLabel?: string;
  cancelLabel?: string;
}

export type MessageButtons =
  | 'Ok'
  | 'OkCancel'
  | 'YesNo'
  | 'YesNoCancel'
  | { OkCustom: string }
  | { OkCancelCustom: [string, string] }
  | { YesNoCancelCustom: [string, string, string] };

export interface MessageDialogOptions {
  title?: string;
  kind?: DialogKind;
  okLabel?: string;
  buttons?: MessageButtons;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: DialogFilter[];
}

export type SaveDialogOptions = Omit<OpenDialogOptions, 'directory' | 'multiple'>;

type Options = string | ConfirmDialogOptions | undefined;

function normalise(options: Options): ConfirmDialogOptions {
  return typeof options === 'string' ? { title: options } : (options ?? {});
}

// Absent members are left out rather than sent as undefined.
function compact(args: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(args).filter(([, value]) => value !== undefined));
}

const text = (value: unknown) => (value === undefined ? undefined : String(value));

/** A yes/no question; true when the user chose yes. */
export async function ask(message: string, options?: Options): Promise<boolean> {
  const o = normalise(options);
  return invoke<boolean>(
    'plugin:dialog|ask',
    compact({
      message: String(message),
      title: text(o.title),
      kind: o.kind,
      yesButtonLabel: o.okLabel,
      noButtonLabel: o.cancelLabel,
    }),
  );
}

/** An ok/cancel confirmation; true when the user chose ok. */
export async function confirm(message: string, options?: Options): Promise<boolean> {
  const o = normalise(options);
  return invoke<boolean>(
    'plugin:dialog|confirm',
    compact({
      message: String(message),
      title: text(o.title),
      kind: o.kind,
      okButtonLabel: o.okLabel,
      cancelButtonLabel: o.cancelLabel,
    }),
  );
}

/** A message box; the label of the button chosen. */
export async function message(messageText: string, options?: string | MessageDialogOptions): Promise<string> {
  const o: MessageDialogOptions = typeof options === 'string' ? { title: options } : (options ?? {});
  return invoke<string>(
    'plugin:dialog|message',
    compact({
      message: String(messageText),
      title: text(o.title),
      kind: o.kind,
      okButtonLabel: o.okLabel,
      buttons: o.buttons,
    }),
  );
}

/** The system file chooser; the chosen path(s), or null when cancelled. */
export async function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke('plugin:dialog|open', { options: Object.freeze({ ...options }) });
}

/** The system save dialog; the chosen path, or null when cancelled. */
export async function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke('plugin:dialog|save', { options: Object.freeze({ ...options }) });
}
