import type { DialogMotion } from "@/components/ui/ModalDialog";

/** Quick Capture's own: the backdrop fades in from 95 % and leaves so; the panel slides up from 20 px lower. */
export const CAPTURE_MOTION: DialogMotion = {
  backdrop: { opacity: 0, scale: 0.95 },
  panel: { scale: 1, y: 20 },
  panelReturns: false,
};
