import { useEffect, useRef, useState } from "react";
import { Camera, Image as ImageIcon, LoaderCircle, Mic, Send, Sparkles, Square, Type, X } from "lucide-react";
import { AnalyseButton } from "@/components/ui/AnalyseButton";
import { Badge } from "@/components/ui/Badge";
import { Button } from "@/components/ui/Button";
import { ErrorLine } from "@/components/ui/ErrorLine";
import { Input } from "@/components/ui/Input";
import { ModalDialog } from "@/components/ui/ModalDialog";
import type { AiResponse } from "@/lib/ai";
import { useAnalysis } from "@/lib/useAnalysis";
import { useStaleGuard } from "@/lib/useStaleGuard";
import { useAppStore } from "@/stores/useAppStore";
import { CAPTURE_MOTION } from "./captureMotion";
import { FILE_DIALOG_UNAVAILABLE, pickPicture, pictureFileName, pictureLabel } from "./pictureChoice";
import { MICROPHONE_DENIED, startVoiceRecording, voiceRecordingText, type VoiceSession } from "./voiceRecording";

type Mode = "text" | "voice" | "screenshot";

export interface QuickCaptureProps {
  /** Stores the capture; answers whether it was stored. */
  onSave: (text: string, analysis?: AiResponse, picturePath?: string, title?: string) => Promise<boolean>;
}

export function QuickCapture({ onSave }: QuickCaptureProps) {
  const open = useAppStore((s) => s.captureOpen);
  const setCaptureOpen = useAppStore((s) => s.setCaptureOpen);
  const settings = useAppStore((s) => s.settings);

  const [text, setText] = useState("");
  const [title, setTitle] = useState("");
  const [tags, setTags] = useState<string[]>([]);
  const [summary, setSummary] = useState("");
  const [saving, setSaving] = useState(false);
  const [mode, setMode] = useState<Mode>("text");
  const [recording, setRecording] = useState(false);
  const [picturePath, setPicturePath] = useState("");

  const session = useRef<VoiceSession | null>(null);
  // Renewed by every reset.
  const guard = useStaleGuard();
  // The error line stays until the next analysis starts or the dialog is reset: a change of mode,
  // a recording or a picture leaves it as it is.
  const { analysing, error, setError, analyse, clear: clearAnalysis } = useAnalysis(text, settings, guard, {
    onSummary: setSummary,
    onTags: setTags,
  });
  const textArea = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    if (open && mode === "text") textArea.current?.focus();
  }, [open, mode]);

  // The microphone is never left on when the page goes away.
  useEffect(() => () => session.current?.discard(), []);

  const blank = !text.trim();

  function reset() {
    guard.renew();
    setText("");
    setTitle("");
    setSummary("");
    clearAnalysis();
    setPicturePath("");
    setTags([]);
    setMode("text");
    if (session.current) {
      session.current.discard();
      session.current = null;
      setRecording(false);
    }
  }

  function close() {
    if (saving) return;
    reset();
    setCaptureOpen(false);
  }

  async function save() {
    if (blank || saving) return;
    const analysis: AiResponse | undefined =
      summary || tags.length ? { summary, tags, entities: [], connections: [] } : undefined;
    setSaving(true);
    const stored = await onSave(text, analysis, picturePath || undefined, title || undefined);
    setSaving(false);
    // A failed write keeps everything in the dialog, so nothing typed is lost.
    if (!stored) return;
    reset();
    setCaptureOpen(false);
  }

  async function startRecording() {
    const mine = guard.ticket();
    let started: VoiceSession;
    try {
      started = await startVoiceRecording((bytes) => {
        session.current = null;
        setRecording(false);
        setText(voiceRecordingText(bytes));
        setTitle("Voice Note " + new Date().toLocaleTimeString());
        setMode("text");
      });
    } catch {
      setError(MICROPHONE_DENIED);
      return;
    }
    // Closed while the microphone was being granted: release it at once.
    if (guard.isStale(mine)) {
      started.discard();
      return;
    }
    session.current = started;
    setRecording(true);
  }

  function stopRecording() {
    session.current?.stop();
  }

  async function choosePicture() {
    const mine = guard.ticket();
    try {
      const path = await pickPicture();
      if (path === null || guard.isStale(mine)) return;
      setText("[Screenshot: " + pictureFileName(path) + "]");
      setTitle("Screenshot - " + new Date().toLocaleDateString());
      setPicturePath(path);
    } catch {
      if (!guard.isStale(mine)) setError(FILE_DIALOG_UNAVAILABLE);
    }
  }

  function chooseScreenshotMode() {
    setMode("screenshot");
    void choosePicture();
  }

  const modes: { id: Mode; label: string; icon: typeof Type; onClick: () => void }[] = [
    { id: "text", label: "Text", icon: Type, onClick: () => setMode("text") },
    { id: "voice", label: "Voice", icon: Mic, onClick: () => setMode("voice") },
    { id: "screenshot", label: "Screenshot", icon: Camera, onClick: chooseScreenshotMode },
  ];

  return (
    <ModalDialog
      open={open}
      onClose={close}
      label="Quick Capture"
      start={textArea}
      className="max-w-lg p-5"
      testId="capture-overlay"
      motion={CAPTURE_MOTION}
    >
      <div className="mb-4 flex items-center justify-between">
        <div className="flex items-center gap-2">
          <Sparkles className="h-5 w-5 text-primary" />
          <h2 className="text-lg font-semibold">Quick Capture</h2>
        </div>
        <Button variant="ghost" size="icon" aria-label="Close" onClick={close} className="h-8 w-8">
          <X className="h-4 w-4" />
        </Button>
      </div>

      <Input
        placeholder="Title (optional)"
        aria-label="Title"
        value={title}
        onChange={(e) => setTitle(e.target.value)}
        className="mb-3"
      />

      <div className="mb-3 flex gap-2" role="group" aria-label="Capture mode">
        {modes.map(({ id, label, icon: Icon, onClick }) => (
          <Button
            key={id}
            size="sm"
            variant={mode === id ? "secondary" : "ghost"}
            aria-pressed={mode === id}
            onClick={onClick}
            className="gap-1.5"
          >
            <Icon className="h-4 w-4" />
            {label}
          </Button>
        ))}
      </div>

      {mode === "text" && (
        <textarea
          ref={textArea}
          aria-label="Capture text"
          placeholder="What's on your mind?"
          value={text}
          onChange={(e) => setText(e.target.value)}
          className="glass-input h-32 w-full resize-none rounded-lg p-3 text-sm"
        />
      )}

      {mode === "voice" && (
        <div className="glass-input flex h-32 flex-col items-center justify-center gap-2 rounded-lg" data-testid="voice-panel">
          {recording ? (
            <div className="flex items-center gap-3">
              <button
                type="button"
                aria-label="Stop recording"
                onClick={stopRecording}
                className="animate-pulse text-destructive"
              >
                <Square className="h-8 w-8 fill-current" />
              </button>
              <LoaderCircle className="h-4 w-4 animate-spin text-muted-foreground" />
              <span className="text-sm text-muted-foreground">Recording... click ■ to stop</span>
            </div>
          ) : (
            <button
              type="button"
              aria-label="Start recording"
              onClick={() => void startRecording()}
              className="group flex flex-col items-center gap-2"
            >
              <Mic className="h-8 w-8 text-muted-foreground transition-transform group-hover:scale-110" />
              <span className="text-sm text-muted-foreground">Click to start recording</span>
            </button>
          )}
        </div>
      )}

      {mode === "screenshot" && (
        <div className="glass-input flex h-32 flex-col items-center justify-center gap-2 rounded-lg" data-testid="picture-panel">
          {picturePath ? (
            <>
              <ImageIcon className="h-8 w-8 text-muted-foreground" />
              <span className="max-w-full truncate px-3 text-sm">{pictureLabel(picturePath)}</span>
              <span className="flex items-center gap-1 text-xs text-green-400 light:text-green-800">✓ Image selected</span>
            </>
          ) : (
            <button
              type="button"
              aria-label="Select an image"
              onClick={() => void choosePicture()}
              className="flex flex-col items-center gap-2"
            >
              <Camera className="h-8 w-8 text-muted-foreground" />
              <span className="text-sm text-muted-foreground">Click to select an image</span>
            </button>
          )}
        </div>
      )}

      <ErrorLine text={error} className="mt-3" />

      {tags.length > 0 && (
        <div className="mt-3 flex flex-wrap gap-1.5" aria-label="Tags">
          {tags.map((tag, i) => (
            <Badge key={`${tag}-${i}`} variant="accent">
              {tag}
            </Badge>
          ))}
        </div>
      )}

      {summary && <p className="mt-2 text-[11px] italic text-primary/70">{summary}</p>}

      <div className="mt-4 flex items-center justify-between">
        <AnalyseButton analysing={analysing} blank={blank} onAnalyse={() => void analyse()} />
        <div className="flex gap-2">
          <Button variant="ghost" size="sm" onClick={close} disabled={saving}>
            Cancel
          </Button>
          <Button variant="gradient" size="sm" onClick={() => void save()} disabled={blank || saving} className="gap-1.5">
            <Send className="h-4 w-4" />
            Save
          </Button>
        </div>
      </div>
    </ModalDialog>
  );
}
