import { create } from 'zustand';
import { Config } from '@/constants/config';
import { configApi, type ServiceConfig } from '@/services/configApi';
import { extractSemanticVersion, isVersionLessThan } from '@/utils/version';

export const LAST_CONFIG_CHECK_KEY = '@kora_mobile:last_config_check';
export const CONFIG_CHECK_INTERVAL_MS = 60_000;

/** What the configuration check asks the frame to show. */
export interface ConfigScreensState {
  /** The maintenance text when the service is in maintenance (empty text: use the default one). */
  maintenance: { message: string } | null;
  mandatoryUpdate: boolean;
  optionalUpdate: boolean;
  /** The optional sheet is offered at most once per start. */
  optionalOffered: boolean;
  dismissOptionalUpdate(): void;
}

export const useConfigScreens = create<ConfigScreensState>()((set) => ({
  maintenance: null,
  mandatoryUpdate: false,
  optionalUpdate: false,
  optionalOffered: false,
  dismissOptionalUpdate: () => set({ optionalUpdate: false }),
}));

export interface ConfigCheckDeps {
  fetchConfig: () => Promise<ServiceConfig>;
  now: () => number;
  appVersion: string;
}

const defaultDeps: ConfigCheckDeps = {
  fetchConfig: () => configApi.getConfig(),
  now: () => Date.now(),
  appVersion: Config.version,
};

function lastCheck(): number | null {
  try {
    const stored = localStorage.getItem(LAST_CONFIG_CHECK_KEY);
    const at = stored ? Date.parse(stored) : Number.NaN;
    return Number.isFinite(at) ? at : null;
  } catch {
    return null;
  }
}

function rememberCheck(at: number): void {
  try {
    localStorage.setItem(LAST_CONFIG_CHECK_KEY, new Date(at).toISOString());
  } catch {
    // Without storage the next activation simply checks again.
  }
}

function apply(config: ServiceConfig, appVersion: string): void {
  if (config.maintenance === true) {
    useConfigScreens.setState({
      maintenance: { message: config.maintenanceMessage ?? '' },
      mandatoryUpdate: false,
      optionalUpdate: false,
    });
    return;
  }
  const version = extractSemanticVersion(appVersion);
  const mandatory =
    !!config.androidAppLastMandatoryVersion &&
    isVersionLessThan(version, config.androidAppLastMandatoryVersion);
  if (mandatory) {
    useConfigScreens.setState({ maintenance: null, mandatoryUpdate: true });
    return;
  }
  const state = useConfigScreens.getState();
  const optional =
    !state.optionalOffered &&
    !!config.androidAppLastVersion &&
    isVersionLessThan(version, config.androidAppLastVersion);
  useConfigScreens.setState({
    maintenance: null,
    mandatoryUpdate: false,
    ...(optional ? { optionalUpdate: true, optionalOffered: true } : {}),
  });
}

let inFlight: Promise<void> | null = null;

/**
 * Asks the service for its configuration and shows the maintenance or update screens it calls
 * for. Forced once at start; otherwise at most once per minute (the instant survives reloads),
 * and never two at once. A failure leaves the screens as they are: the application stays usable.
 */
export function runConfigCheck(
  options: { force?: boolean } = {},
  deps: ConfigCheckDeps = defaultDeps,
): Promise<void> {
  if (inFlight) return inFlight;
  const last = lastCheck();
  if (!options.force && last !== null && deps.now() - last < CONFIG_CHECK_INTERVAL_MS)
    return Promise.resolve();
  inFlight = (async () => {
    try {
      const config = await deps.fetchConfig();
      rememberCheck(deps.now());
      apply(config, deps.appVersion);
    } catch (error) {
      console.warn('[Config] Configuration check failed', error);
    } finally {
      inFlight = null;
    }
  })();
  return inFlight;
}
