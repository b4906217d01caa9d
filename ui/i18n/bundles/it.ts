// Every catalog of one language, so the language loads as a single chunk.
export default import.meta.glob<Record<string, unknown>>('../locales/it/*.json', {
  eager: true,
  import: 'default',
});
