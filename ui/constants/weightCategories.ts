/** Weight classes, lightest first; their labels are the same in every language. */
export const WEIGHT_CATEGORIES_SIMPLIFIED = [
  { value: 'galo', label: 'Galo' },
  { value: 'pluma', label: 'Pluma' },
  { value: 'pena', label: 'Pena' },
  { value: 'leve', label: 'Leve' },
  { value: 'medio', label: 'Medio' },
  { value: 'meio_pesado', label: 'Meio Pesado' },
  { value: 'pesado', label: 'Pesado' },
  { value: 'super_pesado', label: 'Super Pesado' },
  { value: 'pesadissimo', label: 'Pesadissimo' },
] as const;

/** Upper limit in kg: men adult, men juvenile, women adult, women juvenile; null = no such class, 'none' = no limit. */
type Limits = [number | 'none' | null, number | 'none' | null, number | null, number | null];

export const WEIGHT_TABLE_GI: Record<string, Limits> = {
  galo: [57.5, 53.5, 48.5, 44.3],
  pluma: [64.0, 58.5, 53.5, 48.3],
  pena: [70.0, 64.0, 58.5, 52.5],
  leve: [76.0, 69.0, 64.0, 56.5],
  medio: [82.3, 74.0, 69.0, 60.5],
  meio_pesado: [88.3, 79.3, 74.0, 65.0],
  pesado: [94.3, 84.3, 79.3, 69.0],
  super_pesado: [100.5, 89.3, null, null],
  pesadissimo: ['none', 'none', null, null],
};

export const WEIGHT_TABLE_NOGI: Record<string, Limits> = {
  galo: [55.5, 51.5, 46.5, 42.5],
  pluma: [61.5, 56.5, 51.5, 46.5],
  pena: [67.5, 61.5, 56.5, 50.5],
  leve: [73.5, 66.5, 61.5, 54.5],
  medio: [79.5, 71.5, 66.5, 58.5],
  meio_pesado: [85.5, 76.5, 71.5, 62.5],
  pesado: [91.5, 81.5, 76.5, 66.5],
  super_pesado: [97.5, 86.5, null, null],
  pesadissimo: ['none', 'none', null, null],
};

/** "- 57,5 kg": a hyphen, the limit with a decimal comma and one decimal. */
export function formatWeightLimit(limit: number): string {
  return `- ${limit.toFixed(1).replace('.', ',')} kg`;
}

const SEX_SPECIFIC = /^([a-z_]+)_[mf]$/;

/** A simplified class, or a sex-specific one ("meio_pesado_f"), by its label; anything else as it is. */
export function getWeightCategoryLabel(value: string): string {
  const find = (id: string) => WEIGHT_CATEGORIES_SIMPLIFIED.find((category) => category.value === id)?.label;
  const direct = find(value);
  if (direct) return direct;
  const match = SEX_SPECIFIC.exec(value);
  return (match && find(match[1])) || value;
}
