// A picture file read through the host as a data URL.
import { useEffect, useState } from "react";
import { readImageBase64 } from "@/lib/host";

export interface ImageData {
  src: string | null;
  failed: boolean;
  /** For the picture element: its own load error or success. */
  onError: () => void;
  onLoad: () => void;
}

export function useImageData(path: string | undefined): ImageData {
  const [src, setSrc] = useState<string | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    setFailed(false);
    setSrc(null);
    if (!path) return;
    let current = true;
    readImageBase64(path).then(
      (url) => {
        if (current) setSrc(url);
      },
      () => {
        if (current) setFailed(true);
      },
    );
    // A read that answers after the path changed belongs to the old picture.
    return () => {
      current = false;
    };
  }, [path]);

  return { src, failed, onError: () => setFailed(true), onLoad: () => setFailed(false) };
}
