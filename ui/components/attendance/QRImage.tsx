import { Box } from '@mantine/core';
import QRCode from 'qrcode';
import { useEffect, useState } from 'react';

/** The code drawn on this device, black on white, so any phone camera reads it. */
export function QRImage({ text, side, label }: { text: string; side: number; label: string }) {
  const [drawn, setDrawn] = useState<{ text: string; side: number; url: string } | null>(null);

  useEffect(() => {
    let current = true;
    QRCode.toDataURL(text, { width: side, margin: 1, color: { dark: '#000000', light: '#ffffff' } })
      .then((url) => current && setDrawn({ text, side, url }))
      .catch(() => current && setDrawn(null));
    return () => {
      current = false;
    };
  }, [text, side]);

  return (
    <Box
      w={side}
      h={side}
      bg="#ffffff"
      style={{ borderRadius: 8, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
    >
      {drawn ? (
        <img
          src={drawn.url}
          width={side}
          height={side}
          alt={label}
          data-testid="qr-image"
          data-qr-text={text}
        />
      ) : null}
    </Box>
  );
}
