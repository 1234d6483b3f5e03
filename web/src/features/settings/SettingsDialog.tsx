import { useState, type ReactNode } from "react";
import {
  Bot, CheckCircle, Database, FileDown, Keyboard, Loader2, Monitor, Moon, Settings, Shield, Sun, Timer, X, XCircle,
} from "lucide-react";
import type { LucideIcon } from "lucide-react";
import { Button } from "@/components/ui/Button";
import { Card, CardContent } from "@/components/ui/Card";
import { Input } from "@/components/ui/Input";
import { ModalDialog } from "@/components/ui/ModalDialog";
import { AI_DOWNLOAD_URL } from "@/lib/ai";
import { checkOllama, exportNotes, type ExportFormat } from "@/lib/host";
import { cn } from "@/lib/utils";
import { useAppStore } from "@/stores/useAppStore";
import { useNoteStore } from "@/stores/useNoteStore";
import { exportFailureMessage, exportSuccessMessage, wholeMinutesOr } from "./settingsValues";

type ConnectionStatus = "unknown" | "connected" | "disconnected";

const THEMES: { value: string; label: string; icon: LucideIcon }[] = [
  { value: "dark", label: "Dark", icon: Moon },
  { value: "light", label: "Light", icon: Sun },
  { value: "system", label: "System", icon: Monitor },
];

export function SettingsDialog() {
  const open = useAppStore((s) => s.settingsOpen);
  const setSettingsOpen = useAppStore((s) => s.setSettingsOpen);
  const settings = useAppStore((s) => s.settings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const [connectionStatus, setConnectionStatus] = useState<ConnectionStatus>("unknown");
  const [testing, setTesting] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [exportMessage, setExportMessage] = useState("");

  const close = () => setSettingsOpen(false);

  const handleTestConnection = async () => {
    setTesting(true);
    try {
      // The address goes as stored: an empty field is tested as empty, unlike the analysis calls.
      const ok = await checkOllama(useAppStore.getState().settings.ollamaEndpoint);
      setConnectionStatus(ok ? "connected" : "disconnected");
    } catch {
      setConnectionStatus("disconnected");
    }
    setTesting(false);
  };

  const handleExport = async (format: ExportFormat) => {
    setExporting(true);
    setExportMessage("");
    try {
      const result = await exportNotes(format, useNoteStore.getState().notes);
      setExportMessage(exportSuccessMessage(result));
    } catch (error) {
      setExportMessage(exportFailureMessage(error));
    }
    setExporting(false);
  };

  return (
    <ModalDialog open={open} onClose={close} label="Settings" className="max-h-[80vh] max-w-lg overflow-hidden" testId="settings-backdrop">
      <div className="flex items-center justify-between border-b border-border/50 p-4">
        <div className="flex items-center gap-2">
          <Settings className="h-5 w-5 text-primary" />
          <h2 className="font-semibold">Settings</h2>
        </div>
        <Button variant="ghost" size="icon" aria-label="Close settings" onClick={close}>
          <X className="h-4 w-4" />
        </Button>
      </div>

      <div className="max-h-[60vh] space-y-6 overflow-y-auto p-4">
        <Section icon={Keyboard} title="Hotkeys">
          <div className="flex items-center justify-between">
            <span className="text-sm">Quick Capture</span>
            <kbd className="rounded bg-secondary px-2 py-1 font-mono text-xs">{settings.hotkey}</kbd>
          </div>
        </Section>

        <Section icon={Sun} title="Theme">
          <div className="grid grid-cols-3 gap-2">
            {THEMES.map(({ value, label, icon: Icon }) => (
              <button
                key={value}
                type="button"
                aria-pressed={settings.theme === value}
                onClick={() => updateSettings({ theme: value })}
                className={cn(
                  "flex flex-col items-center gap-2 rounded-xl border p-3 transition-all",
                  settings.theme === value
                    ? "border-white/30 bg-white/10 text-white light:border-black/30 light:bg-black/10 light:text-black"
                    : "border-white/10 text-white/60 hover:border-white/20 light:border-black/10 light:text-black/60 light:hover:border-black/20",
                )}
              >
                <Icon className="h-5 w-5" />
                <span className="text-xs font-medium">{label}</span>
              </button>
            ))}
          </div>
        </Section>

        <Section icon={Bot} title="AI (Ollama)">
          <div className="space-y-3">
            <Field label="Endpoint">
              <Input
                value={settings.ollamaEndpoint}
                onChange={(e) => updateSettings({ ollamaEndpoint: e.target.value })}
                aria-label="Endpoint"
                className="h-8 text-xs"
              />
            </Field>
            <Field label="Model">
              <Input
                value={settings.ollamaModel}
                onChange={(e) => updateSettings({ ollamaModel: e.target.value })}
                aria-label="Model"
                className="h-8 text-xs"
              />
            </Field>
            <div className="flex items-center justify-between">
              <Button variant="outline" size="sm" className="gap-2 text-xs" disabled={testing} onClick={() => void handleTestConnection()}>
                {testing ? <Loader2 className="h-3 w-3 animate-spin" /> : <Bot className="h-3 w-3" />}
                Test Connection
              </Button>
              {connectionStatus === "connected" && (
                <span className="flex items-center gap-1 text-xs text-green-400 light:text-green-800" data-testid="connection-status">
                  <CheckCircle className="h-3 w-3" />
                  Connected
                </span>
              )}
              {connectionStatus === "disconnected" && (
                <span className="flex items-center gap-1 text-xs text-error" data-testid="connection-status">
                  <XCircle className="h-3 w-3" />
                  Not found
                </span>
              )}
            </div>
          </div>
        </Section>

        <Section icon={Timer} title="Focus Mode">
          <div className="space-y-3">
            <MinutesRow
              label="Focus Duration"
              value={settings.focusDuration}
              onChange={(text) => updateSettings({ focusDuration: wholeMinutesOr(text, 25) })}
            />
            <MinutesRow
              label="Short Break"
              value={settings.shortBreakDuration}
              onChange={(text) => updateSettings({ shortBreakDuration: wholeMinutesOr(text, 5) })}
            />
          </div>
        </Section>

        <Section icon={Database} title="Storage">
          <p className="text-sm text-muted-foreground">All data stored locally in SQLite. No cloud sync.</p>
          <div className="mt-3 flex gap-2">
            {(["markdown", "json"] as const).map((format) => (
              <Button
                key={format}
                variant="outline"
                size="sm"
                className="gap-2 text-xs"
                disabled={exporting}
                onClick={() => void handleExport(format)}
              >
                <FileDown className="h-3 w-3" />
                {exporting ? "Exporting..." : format === "markdown" ? "Export Markdown" : "Export JSON"}
              </Button>
            ))}
          </div>
          {exportMessage && (
            <p className="mt-2 break-all text-xs text-primary/70" data-testid="export-message">
              {exportMessage}
            </p>
          )}
        </Section>

        <Section icon={Shield} title="Privacy">
          <p className="text-sm text-muted-foreground">
            All processing is done locally. Your data never leaves your machine. AI features require Ollama running locally.
          </p>
          <a
            href={AI_DOWNLOAD_URL}
            target="_blank"
            rel="noreferrer"
            className="mt-3 inline-block text-xs text-primary hover:underline"
          >
            Download Ollama →
          </a>
        </Section>
      </div>
    </ModalDialog>
  );
}

function Section({ icon: Icon, title, children }: { icon: LucideIcon; title: string; children: ReactNode }) {
  return (
    <section>
      <div className="mb-3 flex items-center gap-2">
        <Icon className="h-4 w-4 text-primary" />
        <h3 className="text-sm font-medium">{title}</h3>
      </div>
      <Card>
        <CardContent className="p-3">{children}</CardContent>
      </Card>
    </section>
  );
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block">
      <span className="mb-1 block text-xs text-muted-foreground">{label}</span>
      {children}
    </label>
  );
}

function MinutesRow({ label, value, onChange }: { label: string; value: number; onChange: (text: string) => void }) {
  return (
    <div className="flex items-center justify-between">
      <span className="text-sm">{label}</span>
      <Input
        type="number"
        aria-label={label}
        value={String(value)}
        onChange={(e) => onChange(e.target.value)}
        className="h-8 w-20 text-right text-xs"
      />
    </div>
  );
}
