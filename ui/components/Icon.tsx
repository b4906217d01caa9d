import type { CSSProperties } from 'react';

/** A glyph of the bundled icon font, by its ligature name ("event", "person"…); hidden from screen readers. */
export function Icon({
  name,
  size = 24,
  color,
  style,
}: {
  name: string;
  size?: number;
  color?: string;
  style?: CSSProperties;
}) {
  return (
    <span className="material-icons" aria-hidden="true" style={{ fontSize: size, color, ...style }}>
      {name}
    </span>
  );
}
