import { getApiBaseUrl, toApiError } from '@/services/apiClient';
import { sendHttp } from '@/services/httpTransport';
import { unwrap } from '@/services/serviceTable';

/** What the service says about itself: maintenance and the versions it expects. */
export interface ServiceConfig {
  maintenance: boolean;
  maintenanceMessage?: string | null;
  androidAppLastVersion?: string | null;
  androidAppLastMandatoryVersion?: string | null;
}

export const CONFIG_TIMEOUT_MS = 10_000;

export const configApi = {
  /**
   * A bare request (no token, no language, no renewal): it must answer even when the session
   * is broken or the service is in maintenance.
   */
  async getConfig(): Promise<ServiceConfig> {
    try {
      const { data } = await sendHttp({
        method: 'GET',
        url: `${getApiBaseUrl()}/api/config`,
        timeout: CONFIG_TIMEOUT_MS,
      });
      return unwrap<ServiceConfig>(data);
    } catch (error) {
      throw toApiError(error);
    }
  },
};
