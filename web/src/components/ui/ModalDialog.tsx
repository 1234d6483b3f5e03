import { useRef, type ReactNode, type RefObject } from "react";
import { AnimatePresence, motion } from "motion/react";
import { drawnWithoutCompositing } from "@/lib/compositing";
import { cn } from "@/lib/utils";
import { MotionLayer } from "./MotionLayer";
import { useDialogFocus } from "./useDialogFocus";

export interface ModalDialogProps {
  open: boolean;
  /** Called by a click on the backdrop. */
  onClose: () => void;
  /** The dialog's accessible name. */
  label: string;
  /** Where the focus goes when the dialog opens (see useDialogFocus). */
  start?: RefObject<HTMLElement | null>;
  /** The panel's own size and layout. */
  className?: string;
  /** The backdrop's test handle. */
  testId: string;
  children: ReactNode;
}

/**
 * The dialogs' shell: a dimmed backdrop that closes on a click, a glass panel that keeps the
 * keyboard while open, and the fade and lift in and out. Drawn without compositing the closing
 * dialog leaves at once: there WebKit holds back its answer to a mouse event until the next
 * rendering update (the deferred DidReceiveEvent of WebKit/WebKit#16206), and each frame of an
 * exit animation takes that long, so the exit would hold the user's next click to its end.
 */
export function ModalDialog({ open, onClose, label, start, className, testId, children }: ModalDialogProps) {
  const panel = useRef<HTMLDivElement>(null);
  useDialogFocus(panel, open, start);
  const exits = !drawnWithoutCompositing();

  return (
    <AnimatePresence>
      {open && (
        <MotionLayer
          className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 backdrop-blur-sm"
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          exit={exits ? { opacity: 0 } : undefined}
          transition={{ duration: 0.3 }}
          onClick={onClose}
          data-testid={testId}
        >
          <motion.div
            ref={panel}
            role="dialog"
            aria-modal="true"
            aria-label={label}
            className={cn("glass-strong mx-4 w-full rounded-2xl", className)}
            initial={{ scale: 0.95, y: 10 }}
            animate={{ scale: 1, y: 0 }}
            exit={exits ? { scale: 0.95, y: 10 } : undefined}
            transition={{ type: "spring", stiffness: 400, damping: 30 }}
            onClick={(e) => e.stopPropagation()}
          >
            {children}
          </motion.div>
        </MotionLayer>
      )}
    </AnimatePresence>
  );
}
