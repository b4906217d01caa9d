import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '@mantine/core/styles.css';
import { AppProviders } from '@/lib/AppProviders';

const container = document.getElementById('root');
if (!container) throw new Error('The page shell has no #root element');

createRoot(container).render(
  <StrictMode>
    <AppProviders />
  </StrictMode>,
);
