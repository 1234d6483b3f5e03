import { useEffect } from "react";
import { useNoteStore } from "./useNoteStore";

/** How often the notes are read again, so that changes another program made show up. */
export const NOTES_RELOAD_MS = 15_000;

/** Reads the notes again every 15 s for as long as the calling component is shown. */
export function useNotesReload(): void {
  useEffect(() => {
    const timer = setInterval(() => void useNoteStore.getState().loadNotes(), NOTES_RELOAD_MS);
    return () => clearInterval(timer);
  }, []);
}
