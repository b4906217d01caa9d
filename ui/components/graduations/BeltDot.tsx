import { beltDisplayColors } from '@/constants/belts';

/** A small round swatch of a belt: half and half for two-colour belts, outlined so White shows. */
export function BeltDot({ code, size = 14 }: { code: string; size?: number }) {
  const [primary, secondary] = beltDisplayColors(code);
  const background = secondary ? `linear-gradient(90deg, ${primary} 50%, ${secondary} 50%)` : primary;
  return (
    <span
      aria-hidden="true"
      style={{
        display: 'inline-block',
        width: size,
        height: size,
        borderRadius: '50%',
        background,
        border: '1px solid var(--mantine-color-gray-5)',
        flex: 'none',
      }}
    />
  );
}
