import { PinInput } from '@mantine/core';
import { useEffect, useRef } from 'react';

export const AUTO_SUBMIT_DELAY_MS = 100;

interface CodeInputProps {
  value: string;
  onChange(value: string): void;
  /** Called 100 ms after the last character of a complete code. */
  onComplete(code: string): void;
  /** 6 digits for an authenticator code, 8 characters for a backup code. */
  length: 6 | 8;
  disabled?: boolean;
  error?: boolean;
  label: string;
}

/** A one-time code field that submits itself once complete. */
export function CodeInput({ value, onChange, onComplete, length, disabled, error, label }: CodeInputProps) {
  const completeRef = useRef(onComplete);
  useEffect(() => {
    completeRef.current = onComplete;
  });

  useEffect(() => {
    if (value.length !== length) return;
    const timer = setTimeout(() => completeRef.current(value), AUTO_SUBMIT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [value, length]);

  return (
    <PinInput
      key={length}
      length={length}
      type={length === 6 ? 'number' : 'alphanumeric'}
      oneTimeCode
      value={value}
      onChange={onChange}
      disabled={disabled}
      error={error}
      size={length === 6 ? 'lg' : 'md'}
      ariaLabel={label}
      data-testid="code-input"
      inputMode={length === 6 ? 'numeric' : 'text'}
      autoFocus
    />
  );
}
