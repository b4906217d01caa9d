/**
 * Sends a picture's bytes to the storage address a presign operation handed out. This goes
 * around `apiClient` on purpose: the address is already authorised by its signature, so no
 * access token, language parameter or request time-out applies.
 */
export async function uploadPhotoToStorage(
  presignedUrl: string,
  _fields: Record<string, string>,
  localAddress: string,
): Promise<void> {
  const bytes = await (await fetch(localAddress)).blob();
  const response = await fetch(presignedUrl, {
    method: 'PUT',
    headers: { 'Content-Type': 'image/jpeg' },
    body: bytes,
  });
  if (!response.ok) {
    const text = await response.text().catch(() => '');
    throw new Error(`Upload failed: ${response.status} ${response.statusText} - ${text}`);
  }
}
