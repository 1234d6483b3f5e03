import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { Bold, Clock, Download, Eye, Hash, Italic, List, RotateCcw, Save, Type } from "lucide-react";
import { Button } from "@/components/ui/Button";
import { Card } from "@/components/ui/Card";
import { newNote } from "@/lib/note";
import { useBeforeWindowClose } from "@/lib/useBeforeWindowClose";
import { useStaleGuard } from "@/lib/useStaleGuard";
import { useNoteStore } from "@/stores/useNoteStore";
import {
  countsLine, downloadMarkdown, insertHeading, insertListMarker, isBlank, padTitle, previewLine, wordsSummary, wrapSelection,
  type Edit,
} from "./writingText";

type SaveState = "saved" | "saving" | "unsaved";

const AUTOSAVE_MS = 30_000;
const JUST_SAVED_MS = 2_000;
// The counts line follows the text once the keys pause this long. A new count re-lays out the
// whole view, which a web view drawing without a GPU takes about 100 ms for, longer than a key
// at speed: counted at every key, the keys waited behind it and the pad fell behind the typing.
export const COUNTS_PAUSE_MS = 150;

export function WritingPad() {
  const addNote = useNoteStore((s) => s.addNote);
  const updateNote = useNoteStore((s) => s.updateNote);
  const [text, setText] = useState("");
  const [countedText, setCountedText] = useState("");
  const [saveState, setSaveState] = useState<SaveState>("saved");
  const [justSaved, setJustSaved] = useState(false);
  const [preview, setPreview] = useState(false);
  const textRef = useRef(text);
  const noteId = useRef<string | null>(null);
  const lastSaved = useRef("");
  // Renewed by "Clear", so a save still running then cannot hand its note to the new pad.
  const guard = useStaleGuard();
  const saveChain = useRef<Promise<unknown>>(Promise.resolve());
  const area = useRef<HTMLTextAreaElement>(null);
  const pendingSelection = useRef<[number, number] | null>(null);
  const justSavedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  textRef.current = text;

  /** Writes the current text into the pad's note; answers whether the store took it. */
  const runSave = async (): Promise<boolean> => {
    const current = textRef.current;
    if (isBlank(current)) return false;
    const mine = guard.ticket();
    const title = padTitle();
    const summary = wordsSummary(current);
    let stored: boolean;
    if (noteId.current) {
      stored = await updateNote(noteId.current, { title, content: current, summary });
    } else {
      const note = newNote({ title, content: current, tags: ["writing"], summary });
      stored = await addNote(note);
      // A failed insert leaves the pad without a note, so the next save inserts again.
      if (stored && !guard.isStale(mine)) noteId.current = note.id;
    }
    if (guard.isStale(mine)) return stored;
    if (stored) lastSaved.current = current;
    // Only what is on screen and stored counts as saved: a failed write or newer typing stays unsaved.
    setSaveState(stored && textRef.current === current ? "saved" : "unsaved");
    return stored;
  };

  // One save at a time, so a second save never inserts a second note.
  const save = (): Promise<boolean> => {
    const run = saveChain.current.then(runSave);
    saveChain.current = run.catch(() => undefined);
    return run;
  };

  /** Stores the text when it is not stored yet: the 30 s autosave, and the same when the window closes. */
  const autosave = async (): Promise<void> => {
    const current = textRef.current;
    if (isBlank(current) || current === lastSaved.current) return;
    setSaveState("saving");
    await save();
  };

  useEffect(() => {
    if (noteId.current && text === lastSaved.current) return;
    setSaveState("unsaved");
    const timer = setTimeout(() => void autosave(), AUTOSAVE_MS);
    return () => clearTimeout(timer);
    // The autosave follows the text only.
  }, [text]);

  useBeforeWindowClose(autosave);

  useEffect(() => {
    const timer = setTimeout(() => setCountedText(text), COUNTS_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [text]);

  useEffect(() => () => {
    if (justSavedTimer.current) clearTimeout(justSavedTimer.current);
  }, []);

  useLayoutEffect(() => {
    const selection = pendingSelection.current;
    if (!selection || !area.current) return;
    pendingSelection.current = null;
    area.current.focus();
    area.current.setSelectionRange(selection[0], selection[1]);
  }, [text]);

  const onSaveButton = async () => {
    setSaveState("saving");
    const stored = await save();
    if (!stored) return;
    setJustSaved(true);
    if (justSavedTimer.current) clearTimeout(justSavedTimer.current);
    justSavedTimer.current = setTimeout(() => setJustSaved(false), JUST_SAVED_MS);
  };

  const applyEdit = (make: (text: string, start: number, end: number) => Edit) => {
    const el = area.current;
    if (preview || !el) return;
    const edit = make(el.value, el.selectionStart, el.selectionEnd);
    pendingSelection.current = edit.selection ?? null;
    setText(edit.text);
  };

  const onClear = () => {
    guard.renew();
    setText("");
    noteId.current = null;
    lastSaved.current = "";
    setSaveState("saved");
  };

  const blank = isBlank(text);

  return (
    <div className="flex h-full flex-col p-6" data-testid="writing-pad">
      <div className="mb-4 flex flex-wrap items-center justify-between gap-3">
        <div>
          <div className="flex items-center gap-3">
            <Type className="h-6 w-6 text-primary" />
            <h1 className="text-2xl font-bold">Writing Pad</h1>
          </div>
          <div className="mt-1 flex items-center gap-3 whitespace-nowrap text-sm text-muted-foreground">
            <span data-testid="writing-counts">{countsLine(countedText)}</span>
            <span data-testid="writing-status">
              {saveState === "saving" ? (
                <span className="flex items-center gap-1">
                  <Clock className="h-3 w-3 animate-spin" /> Saving...
                </span>
              ) : saveState === "unsaved" ? (
                <span className="text-amber-400 light:text-amber-800">Unsaved changes</span>
              ) : (
                <span className="text-green-400 light:text-green-800">Autosaved</span>
              )}
            </span>
          </div>
        </div>
        <div className="flex items-center gap-2">
          <Button variant={preview ? "secondary" : "ghost"} size="sm" className="gap-2" onClick={() => setPreview(!preview)}>
            {preview ? (
              "Edit"
            ) : (
              <>
                <Eye className="h-4 w-4" /> Preview
              </>
            )}
          </Button>
          <Button variant="outline" size="sm" className="gap-2" disabled={blank} onClick={() => downloadMarkdown(text)}>
            <Download className="h-4 w-4" /> Export MD
          </Button>
          <Button variant="outline" size="sm" className="gap-2" onClick={onClear}>
            <RotateCcw className="h-4 w-4" /> Clear
          </Button>
          <Button variant="gradient" size="sm" className="gap-2" disabled={blank} onClick={() => void onSaveButton()}>
            <Save className="h-4 w-4" /> {justSaved ? "Saved!" : "Save"}
          </Button>
        </div>
      </div>

      <div className="mb-3 flex items-center gap-1">
        <Button variant="ghost" size="sm" aria-label="Bold" onClick={() => applyEdit((t, s, e) => wrapSelection(t, s, e, "**"))}>
          <Bold className="h-4 w-4" />
        </Button>
        <Button variant="ghost" size="sm" aria-label="Italic" onClick={() => applyEdit((t, s, e) => wrapSelection(t, s, e, "*"))}>
          <Italic className="h-4 w-4" />
        </Button>
        <Button variant="ghost" size="sm" aria-label="Heading" onClick={() => applyEdit(insertHeading)}>
          <Hash className="h-4 w-4" />
        </Button>
        <Button variant="ghost" size="sm" aria-label="List" onClick={() => applyEdit((t, s) => insertListMarker(t, s))}>
          <List className="h-4 w-4" />
        </Button>
        <span className="ml-2 text-xs text-muted-foreground">Markdown supported</span>
      </div>

      <div className="min-h-0 flex-1">
        {preview ? (
          <Card className="h-full overflow-y-auto p-6" data-testid="writing-preview">
            <h1 className="mb-4 text-2xl font-bold">Untitled</h1>
            {text.split("\n").map((line, i) => (
              <PreviewLineView key={i} line={line} />
            ))}
          </Card>
        ) : (
          <textarea
            ref={area}
            value={text}
            onChange={(e) => setText(e.target.value)}
            placeholder="Start writing anything... thoughts, ideas, plans, journal entries..."
            aria-label="Writing"
            className="glass-input h-full w-full resize-none rounded-xl p-5 text-sm leading-relaxed"
          />
        )}
      </div>
    </div>
  );
}

function PreviewLineView({ line }: { line: string }) {
  const drawn = previewLine(line);
  switch (drawn.kind) {
    case "h1":
      return <h1 className="text-2xl font-bold">{drawn.text}</h1>;
    case "h2":
      return <h2 className="text-xl font-bold">{drawn.text}</h2>;
    case "h3":
      return <h3 className="text-lg font-semibold">{drawn.text}</h3>;
    case "item":
      return <li className="ml-4 list-disc text-sm">{drawn.text}</li>;
    case "bold":
      return <p className="text-sm font-bold">{drawn.text}</p>;
    case "break":
      return <br />;
    default:
      return <p className="text-sm leading-relaxed">{drawn.text}</p>;
  }
}
