import { useLayoutEffect, useRef, useState } from "react";
import { Brain, Save, Tag, Trash2, X } from "lucide-react";
import { AnalyseButton } from "@/components/ui/AnalyseButton";
import { Badge } from "@/components/ui/Badge";
import { Button } from "@/components/ui/Button";
import { ErrorLine } from "@/components/ui/ErrorLine";
import { Input } from "@/components/ui/Input";
import { ModalDialog } from "@/components/ui/ModalDialog";
import type { Note } from "@/lib/note";
import { useAnalysis } from "@/lib/useAnalysis";
import { useStaleGuard } from "@/lib/useStaleGuard";
import { formatDate, nowIso } from "@/lib/utils";
import { useAppStore } from "@/stores/useAppStore";
import { useNoteStore } from "@/stores/useNoteStore";
import { buildEditedNote } from "./buildEditedNote";
import { addTag, mergeTags, removeTag } from "./tags";

export interface NoteEditorProps {
  note: Note | null;
  open: boolean;
  onClose: () => void;
  /** Stores the record; answers whether it was stored (the editor then closes). */
  onSave: (note: Note) => Promise<boolean>;
}

export function NoteEditor({ note, open, onClose, onSave }: NoteEditorProps) {
  const removeNote = useNoteStore((s) => s.removeNote);
  const settings = useAppStore((s) => s.settings);

  const [title, setTitle] = useState("");
  const [content, setContent] = useState("");
  const [tags, setTags] = useState<string[]>([]);
  const [tagEntry, setTagEntry] = useState("");
  const [summary, setSummary] = useState("");
  const [saving, setSaving] = useState(false);
  // Renewed on every opening.
  const guard = useStaleGuard();
  const { analysing, error, analyse, clear: clearAnalysis } = useAnalysis(content, settings, guard, {
    onSummary: setSummary,
    onTags: (answered) => setTags((current) => mergeTags(current, answered)),
  });
  // No field takes the focus by itself here; it starts on Close, never on Delete.
  const closeButton = useRef<HTMLButtonElement>(null);

  // Before the opened dialog is painted: it never shows the fields of the note before.
  useLayoutEffect(() => {
    if (!open) return;
    guard.renew();
    setTitle(note?.title ?? "");
    setContent(note?.content ?? "");
    setTags(note?.tags ?? []);
    setTagEntry("");
    setSummary(note?.summary ?? "");
    clearAnalysis();
  }, [open, note]);

  const blank = !content.trim();
  const editing = note !== null;

  async function save() {
    if (blank || saving) return;
    setSaving(true);
    const record = buildEditedNote(note, { title, content, tags, summary }, nowIso());
    await onSave(record);
    setSaving(false);
  }

  function commitTag() {
    setTags((current) => addTag(current, tagEntry));
    setTagEntry("");
  }

  async function remove() {
    if (!note) return;
    await removeNote(note.id);
    onClose();
  }

  return (
    <ModalDialog
      open={open}
      onClose={onClose}
      label={editing ? "Edit Note" : "New Note"}
      start={closeButton}
      className="flex max-h-[85vh] max-w-2xl flex-col"
      testId="editor-overlay"
    >
      <div className="flex items-center justify-between border-b border-border/50 px-5 py-4">
        <div className="flex items-center gap-2">
          <Brain className="h-5 w-5 text-primary" />
          <h2 className="text-lg font-semibold">{editing ? "Edit Note" : "New Note"}</h2>
        </div>
        <div className="flex items-center gap-1">
          {editing && (
            <Button
              variant="ghost"
              size="icon"
              aria-label="Delete note"
              onClick={() => void remove()}
              className="h-8 w-8 text-destructive"
            >
              <Trash2 className="h-4 w-4" />
            </Button>
          )}
          <Button
            variant="ghost"
            size="icon"
            aria-label="Close"
            onClick={onClose}
            className="h-8 w-8"
            ref={closeButton}
          >
            <X className="h-4 w-4" />
          </Button>
        </div>
      </div>

      <div className="flex-1 space-y-4 overflow-y-auto px-5 py-4">
        <Input
          placeholder="Note title..."
          aria-label="Note title"
          value={title}
          onChange={(e) => setTitle(e.target.value)}
          className="h-12 text-lg font-semibold"
        />
        <textarea
          aria-label="Note content"
          placeholder="Start writing your thoughts..."
          value={content}
          onChange={(e) => setContent(e.target.value)}
          className="glass-input min-h-[200px] w-full resize-none rounded-lg p-3 text-sm"
        />

        {summary && (
          <div className="rounded-lg border border-primary/20 bg-primary/5 p-3" data-testid="editor-summary">
            <div className="mb-1 text-xs font-medium text-primary">AI Summary</div>
            <p className="text-sm text-muted-foreground">{summary}</p>
          </div>
        )}

        <ErrorLine text={error} />

        <div className="space-y-2">
          <div className="flex items-center gap-2 text-sm text-muted-foreground">
            <Tag className="h-4 w-4" />
            <span>Tags</span>
          </div>
          <div className="flex flex-wrap gap-1.5">
            {tags.map((tag, i) => (
              <Badge
                key={`${tag}-${i}`}
                variant="secondary"
                role="button"
                aria-label={`Remove tag ${tag}`}
                onClick={() => setTags((current) => removeTag(current, tag))}
                className="cursor-pointer"
              >
                {tag} ×
              </Badge>
            ))}
          </div>
          <div className="flex gap-2">
            <Input
              placeholder="Add tag..."
              aria-label="Add tag"
              value={tagEntry}
              onChange={(e) => setTagEntry(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Enter") {
                  e.preventDefault();
                  commitTag();
                }
              }}
              className="h-9"
            />
            <Button variant="outline" size="sm" onClick={commitTag}>
              Add
            </Button>
          </div>
        </div>
      </div>

      <div className="flex items-center justify-between border-t border-border/50 px-5 py-3">
        <AnalyseButton analysing={analysing} blank={blank} onAnalyse={() => void analyse()} />
        <div className="flex items-center gap-3">
          {editing && <span className="text-[10px] text-muted-foreground">Updated {formatDate(note.updated_at)}</span>}
          <Button variant="gradient" size="sm" onClick={() => void save()} disabled={blank || saving} className="gap-1.5">
            <Save className="h-4 w-4" />
            {saving ? "Saving..." : "Save"}
          </Button>
        </div>
      </div>
    </ModalDialog>
  );
}
