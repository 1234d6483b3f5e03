import { useRef, type ReactNode, type RefObject } from "react";
import { AnimatePresence, motion } from "motion/react";
import { drawnWithoutCompositing } from "@/lib/compositing";
import { cn } from "@/lib/utils";
import { MotionLayer } from "./MotionLayer";
import { useDialogFocus } from "./useDialogFocus";

/** How a dialog comes and goes; both parts come to rest at full opacity, full size and in place. */
export interface DialogMotion {
  /** Where the backdrop starts on opening and ends on closing. */
  backdrop: { opacity: number; scale: number };
  /** Where the panel starts on opening. */
  panel: { scale: number; y: number };
  /** Whether the panel goes back there on closing, or leaves with the backdrop as it stands. */
  panelReturns: boolean;
}

/** The backdrop fades; the panel grows from 95 % and 10 px lower, and returns so. */
export const GROW_IN_PLACE: DialogMotion = {
  backdrop: { opacity: 0, scale: 1 },
  panel: { scale: 0.95, y: 10 },
  panelReturns: true,
};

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
  /** How it comes and goes; the editor's and Settings' grow in place by default. */
  motion?: DialogMotion;
  children: ReactNode;
}

/**
 * The dialogs' shell: a dimmed backdrop that closes on a click, a glass panel that keeps the
 * keyboard while open, and their motion in and out. Drawn without compositing the closing dialog
 * leaves at once: there WebKit holds back its answer to a mouse event until the next
 * rendering update (the deferred DidReceiveEvent of WebKit/WebKit#16206), and each frame of an
 * exit animation takes that long, so the exit would hold the user's next click to its end.
 */
export function ModalDialog({ open, onClose, label, start, className, testId, motion: moves = GROW_IN_PLACE, children }: ModalDialogProps) {
  const panel = useRef<HTMLDivElement>(null);
  useDialogFocus(panel, open, start);
  const exits = !drawnWithoutCompositing();

  return (
    <AnimatePresence>
      {open && (
        <MotionLayer
          className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 backdrop-blur-sm"
          initial={moves.backdrop}
          animate={{ opacity: 1, scale: 1 }}
          exit={exits ? moves.backdrop : undefined}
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
            initial={moves.panel}
            animate={{ scale: 1, y: 0 }}
            exit={exits && moves.panelReturns ? moves.panel : undefined}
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
