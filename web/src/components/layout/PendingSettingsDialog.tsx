import { X } from "lucide-react";
import { Button } from "@/components/ui/Button";
import { useAppStore } from "@/stores/useAppStore";

/** Stands in for the settings dialog until it is built: shows its name and closes. */
export function PendingSettingsDialog() {
  const open = useAppStore((s) => s.settingsOpen);
  const setSettingsOpen = useAppStore((s) => s.setSettingsOpen);
  if (!open) return null;
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 backdrop-blur-sm"
      onClick={() => setSettingsOpen(false)}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Settings"
        className="glass-strong mx-4 w-full max-w-lg rounded-2xl p-6"
        onClick={(e) => e.stopPropagation()}
      >
        <div className="flex items-center justify-between">
          <h2 className="text-lg font-semibold">Settings</h2>
          <Button variant="ghost" size="icon" aria-label="Close" onClick={() => setSettingsOpen(false)}>
            <X className="h-4 w-4" />
          </Button>
        </div>
        <p className="mt-2 text-sm text-muted-foreground">Settings are coming soon.</p>
      </div>
    </div>
  );
}
