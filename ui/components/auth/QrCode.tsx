import { Loader } from '@mantine/core';
import QRCode from 'qrcode';
import { useEffect, useState } from 'react';

/** A QR code drawn on this device: the enrolment address never goes to an outside service. */
export function QrCode({ value, size = 200, label }: { value: string; size?: number; label: string }) {
  const [image, setImage] = useState<string | null>(null);

  useEffect(() => {
    let cancelled = false;
    QRCode.toDataURL(value, { width: size, margin: 1, color: { dark: '#000000', light: '#FFFFFF' } })
      .then((url) => !cancelled && setImage(url))
      .catch((error: unknown) => console.warn('[MFA] QR code could not be drawn', error));
    return () => {
      cancelled = true;
    };
  }, [value, size]);

  if (!image) return <Loader />;
  return (
    <img
      src={image}
      width={size}
      height={size}
      alt={label}
      style={{ background: '#FFFFFF', padding: 8, borderRadius: 8 }}
    />
  );
}
