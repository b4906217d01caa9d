/** Query readers shared by the enrolment screens. */
export const positiveId = (value: unknown) => {
  const id = Number(value);
  return value != null && value !== '' && Number.isInteger(id) && id > 0 ? id : undefined;
};

export const queryText = (value: unknown) =>
  typeof value === 'string' ? value : typeof value === 'number' ? String(value) : undefined;
