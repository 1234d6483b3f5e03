import { useCallback, useEffect, useState } from "react";
import { QuickCapture } from "@/features/capture/QuickCapture";
import { NoteEditor } from "@/features/editor/NoteEditor";
import type { AiResponse } from "@/lib/ai";
import type { Note } from "@/lib/note";
import { useAppStore, loadSettings } from "@/stores/useAppStore";
import { useNoteStore } from "@/stores/useNoteStore";
import { useNotesReload } from "@/stores/useNotesReload";
import { buildCapturedNote } from "./capturedNote";
import { ErrorBoundary } from "./ErrorBoundary";
import { SettingsDialog } from "@/features/settings/SettingsDialog";
import { Sidebar } from "./Sidebar";
import { Toast } from "./Toast";
import { renderView } from "./renderView";
import { ViewStage } from "./ViewStage";
import { loadNotesWithWelcome } from "./welcomeNote";
import { requestSearchFocus } from "@/features/search/searchFocus";
import { useDownloadToast } from "./useDownloadToast";
import { useReloadKey } from "./useReloadKey";
import { useSearchKey } from "./useSearchKey";
import { useTheme } from "./useTheme";
import { useToast } from "./useToast";

const SAVE_FAILED = "Could not save the note";

export function AppShell() {
  const [activeView, setActiveView] = useState("dashboard");
  const [editorOpen, setEditorOpen] = useState(false);
  const [editingNote, setEditingNote] = useState<Note | null>(null);
  const theme = useAppStore((s) => s.settings.theme);
  const addNote = useNoteStore((s) => s.addNote);
  const updateNote = useNoteStore((s) => s.updateNote);
  const loadError = useNoteStore((s) => s.loadError);
  const dialogOpen = useAppStore((s) => s.captureOpen || s.settingsOpen) || editorOpen;
  const { message, showToast } = useToast();

  useEffect(() => {
    void loadNotesWithWelcome();
    void loadSettings();
  }, []);

  // A database that cannot be read says so once, in the database's own words.
  useEffect(() => {
    if (loadError) showToast(loadError, "error");
  }, [loadError, showToast]);

  const showSearch = useCallback(() => {
    setActiveView("search");
    requestSearchFocus();
  }, []);

  useNotesReload();
  useDownloadToast(showToast);
  useReloadKey();
  useSearchKey(showSearch, dialogOpen);
  useTheme(theme);

  const openNewNote = useCallback(() => {
    setEditingNote(null);
    setEditorOpen(true);
  }, []);

  const openNote = useCallback((note: Note) => {
    setEditingNote(note);
    setEditorOpen(true);
  }, []);

  const closeEditor = useCallback(() => {
    setEditorOpen(false);
    setEditingNote(null);
  }, []);

  // A failed write shows an error in the success message's place; the dialog keeps its content.
  const saveCapture = async (text: string, analysis?: AiResponse, picturePath?: string, title?: string) => {
    const stored = await addNote(buildCapturedNote(text, analysis, picturePath, title));
    showToast(stored ? "Note captured!" : SAVE_FAILED, stored ? "success" : "error");
    return stored;
  };

  const saveEditor = async (note: Note) => {
    const stored = editingNote ? await updateNote(note.id, note) : await addNote(note);
    if (!stored) {
      showToast(SAVE_FAILED, "error");
      return false;
    }
    showToast(editingNote ? "Note updated!" : "Note created!");
    closeEditor();
    return true;
  };

  return (
    <>
      <div className="flex h-screen overflow-hidden bg-background text-foreground">
        <Sidebar activeView={activeView} onViewChange={setActiveView} />
        <main className="relative flex-1 overflow-hidden">
          <ViewStage view={activeView}>
            {(view) => (
              <ErrorBoundary>
                {renderView(view, { onNewNote: openNewNote, onOpenNote: openNote, onNavigate: setActiveView })}
              </ErrorBoundary>
            )}
          </ViewStage>
        </main>
      </div>
      <QuickCapture onSave={saveCapture} />
      <SettingsDialog />
      <NoteEditor note={editingNote} open={editorOpen} onClose={closeEditor} onSave={saveEditor} />
      <Toast message={message} />
    </>
  );
}
