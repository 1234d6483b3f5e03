import { AnimatePresence } from "motion/react";
import { MotionLayer } from "@/components/ui/MotionLayer";
import { CircleAlert, CircleCheck } from "lucide-react";
import { cn } from "@/lib/utils";

export interface ToastMessage {
  text: string;
  kind: "success" | "error";
  /** Distinguishes two equal messages in a row, so each shows anew. */
  serial: number;
}

export function Toast({ message }: { message: ToastMessage | null }) {
  const failed = message?.kind === "error";
  const Icon = failed ? CircleAlert : CircleCheck;
  return (
    <AnimatePresence>
      {message && (
        <MotionLayer
          key={message.serial}
          role="status"
          aria-live="polite"
          data-testid="toast"
          data-kind={message.kind}
          // The centring shift lives in the animated transform, which would otherwise replace it.
          initial={{ opacity: 0, y: 20, x: "-50%" }}
          animate={{ opacity: 1, y: 0, x: "-50%" }}
          exit={{ opacity: 0, y: 20, x: "-50%" }}
          className={cn(
            "fixed bottom-6 left-1/2 z-[100] flex items-center gap-2 rounded-xl border px-4 py-2.5 text-sm shadow-2xl backdrop-blur-xl",
            failed
              ? "border-destructive/30 bg-destructive/20 text-error"
              : "border-green-500/30 bg-green-500/20 text-green-400 light:text-green-800",
          )}
        >
          <Icon className="h-4 w-4" />
          <span>{message.text}</span>
        </MotionLayer>
      )}
    </AnimatePresence>
  );
}
