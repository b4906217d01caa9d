/** Belt codes in ladder order, with the colours drawn when the service's grades are not at hand. */
export const BELT_COLORS: { code: string; primary: string; secondary?: string }[] = [
  { code: 'White', primary: '#FFFFFF' },
  { code: 'WhiteYellow', primary: '#FFFFFF', secondary: '#FACC15' },
  { code: 'GrayWhite', primary: '#9CA3AF', secondary: '#FFFFFF' },
  { code: 'Gray', primary: '#9CA3AF' },
  { code: 'GrayBlack', primary: '#9CA3AF', secondary: '#171717' },
  { code: 'YellowWhite', primary: '#FACC15', secondary: '#FFFFFF' },
  { code: 'Yellow', primary: '#FACC15' },
  { code: 'YellowOrange', primary: '#FACC15', secondary: '#F97316' },
  { code: 'YellowBlack', primary: '#FACC15', secondary: '#171717' },
  { code: 'OrangeWhite', primary: '#F97316', secondary: '#FFFFFF' },
  { code: 'Orange', primary: '#F97316' },
  { code: 'OrangeGreen', primary: '#F97316', secondary: '#22C55E' },
  { code: 'OrangeBlack', primary: '#F97316', secondary: '#171717' },
  { code: 'GreenWhite', primary: '#22C55E', secondary: '#FFFFFF' },
  { code: 'Green', primary: '#22C55E' },
  { code: 'GreenBlue', primary: '#22C55E', secondary: '#3B82F6' },
  { code: 'GreenBlack', primary: '#22C55E', secondary: '#171717' },
  { code: 'Blue', primary: '#3B82F6' },
  { code: 'BlueBrown', primary: '#3B82F6', secondary: '#92400E' },
  { code: 'Purple', primary: '#A855F7' },
  { code: 'Brown', primary: '#92400E' },
  { code: 'Black', primary: '#171717' },
  { code: 'Black1', primary: '#171717' },
  { code: 'Black2', primary: '#171717' },
  { code: 'Black3', primary: '#171717' },
  { code: 'Black4', primary: '#171717' },
  { code: 'Black5', primary: '#171717' },
  { code: 'Black6', primary: '#171717' },
  { code: 'Coral6', primary: '#DC2626', secondary: '#FFFFFF' },
  { code: 'Coral7', primary: '#DC2626', secondary: '#171717' },
  { code: 'Coral8', primary: '#DC2626', secondary: '#FFFFFF' },
  { code: 'Red9', primary: '#DC2626' },
  { code: 'Red10', primary: '#DC2626' },
];

/** Display colours of a belt code: its pair, else its single colour, else the code itself. */
export function beltDisplayColors(code: string): [string, string?] {
  const belt = BELT_COLORS.find((entry) => entry.code === code);
  if (!belt) return [code];
  return belt.secondary ? [belt.primary, belt.secondary] : [belt.primary];
}

export type BeltCategory = 'child' | 'adult';

/** Members under 16 by calendar year (no month or day correction) use the child ladder. */
export function beltCategoryFor(birthday: string | null | undefined, now = new Date()): BeltCategory {
  if (!birthday) return 'adult';
  const year = new Date(birthday).getFullYear();
  if (Number.isNaN(year)) return 'adult';
  return now.getFullYear() - year < 16 ? 'child' : 'adult';
}
