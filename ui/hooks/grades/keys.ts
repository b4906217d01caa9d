/** Reference data: the sports, and each sport's grades in one language. */
export const sportKeys = {
  all: () => ['sports'] as const,
};

export const gradeKeys = {
  all: () => ['grades'] as const,
  ladder: (slug: string, language: string) => ['grades', slug, language] as const,
};
