import { useEffect, useState } from "react";
import { AnimatePresence, motion } from "motion/react";
import { useAppStore, loadSettings } from "@/stores/useAppStore";
import { useNoteStore } from "@/stores/useNoteStore";
import { ErrorBoundary } from "./ErrorBoundary";
import { PendingSettingsDialog } from "./PendingSettingsDialog";
import { Sidebar } from "./Sidebar";
import { Toast } from "./Toast";
import { renderView } from "./renderView";
import { loadNotesWithWelcome } from "./welcomeNote";
import { useReloadKey } from "./useReloadKey";
import { useTheme } from "./useTheme";
import { useToast } from "./useToast";

const RELOAD_MS = 15_000;

export function AppShell() {
  const [activeView, setActiveView] = useState("dashboard");
  const theme = useAppStore((s) => s.settings.theme);
  const { message } = useToast();

  useEffect(() => {
    void loadNotesWithWelcome();
    void loadSettings();
    const timer = setInterval(() => void useNoteStore.getState().loadNotes(), RELOAD_MS);
    return () => clearInterval(timer);
  }, []);

  useReloadKey();
  useTheme(theme);

  return (
    <>
      <div className="flex h-screen overflow-hidden bg-background text-foreground">
        <Sidebar activeView={activeView} onViewChange={setActiveView} />
        <main className="relative flex-1 overflow-hidden">
          <AnimatePresence mode="wait">
            <motion.div
              key={activeView}
              initial={{ opacity: 0, y: 8 }}
              animate={{ opacity: 1, y: 0 }}
              exit={{ opacity: 0, y: -8 }}
              transition={{ duration: 0.15 }}
              className="h-full w-full"
              data-testid={`view-${activeView}`}
            >
              <ErrorBoundary>{renderView(activeView)}</ErrorBoundary>
            </motion.div>
          </AnimatePresence>
        </main>
      </div>
      <PendingSettingsDialog />
      <Toast message={message} />
    </>
  );
}
