import { createTheme } from '@mantine/core';

export const theme = createTheme({
  primaryColor: 'blue',
  fontFamily: 'Lexend, system-ui, -apple-system, "Segoe UI", Roboto, sans-serif',
  headings: { fontFamily: '"Barlow Condensed", Lexend, system-ui, sans-serif' },
  defaultRadius: 'md',
});
