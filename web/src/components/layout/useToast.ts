import { useCallback, useEffect, useRef, useState } from "react";
import type { ToastMessage } from "./Toast";

const TOAST_MS = 2500;

/** One message at a time; a new one replaces the old and starts the time anew. */
export function useToast() {
  const [message, setMessage] = useState<ToastMessage | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const serial = useRef(0);

  const showToast = useCallback((text: string, kind: ToastMessage["kind"] = "success") => {
    if (timer.current) clearTimeout(timer.current);
    serial.current += 1;
    setMessage({ text, kind, serial: serial.current });
    timer.current = setTimeout(() => setMessage(null), TOAST_MS);
  }, []);

  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  return { message, showToast };
}
