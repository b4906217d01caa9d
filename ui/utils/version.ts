/**
 * Version texts as the service publishes them ("1.1.0") against the application's own, which
 * carries a fourth build number ("1.0.9.40") that never decides whether an update is needed.
 */
export interface SemanticVersion {
  major: number;
  minor: number;
  patch: number;
}

function part(text: string | undefined): number {
  const value = Number.parseInt(text ?? '', 10);
  return Number.isFinite(value) ? value : 0;
}

export function parseVersion(version: string | null | undefined): SemanticVersion {
  const [major, minor, patch] = String(version ?? '')
    .trim()
    .split('.');
  return { major: part(major), minor: part(minor), patch: part(patch) };
}

export function compareVersions(a: string | null | undefined, b: string | null | undefined): -1 | 0 | 1 {
  const left = parseVersion(a);
  const right = parseVersion(b);
  for (const key of ['major', 'minor', 'patch'] as const) {
    if (left[key] !== right[key]) return left[key] < right[key] ? -1 : 1;
  }
  return 0;
}

export const isVersionLessThan = (a: string | null | undefined, b: string | null | undefined) =>
  compareVersions(a, b) === -1;

export const isVersionGreaterOrEqual = (a: string | null | undefined, b: string | null | undefined) =>
  compareVersions(a, b) >= 0;

export function extractSemanticVersion(version: string | null | undefined): string {
  const { major, minor, patch } = parseVersion(version);
  return `${major}.${minor}.${patch}`;
}
