/** The application's own identity, compared with the versions the service asks for. */
export const Config = {
  version: '1.0.9.40',
  appName: 'Dojova',
} as const;
