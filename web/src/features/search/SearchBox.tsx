import { useEffect, useRef, useState } from "react";
import { AnimatePresence, motion } from "motion/react";
import { MotionLayer } from "@/components/ui/MotionLayer";
import { Command, FileText, Search, Sparkles } from "lucide-react";
import { Badge } from "@/components/ui/Badge";
import { Card } from "@/components/ui/Card";
import { Input } from "@/components/ui/Input";
import type { Note } from "@/lib/note";
import { useNoteStore } from "@/stores/useNoteStore";
import { searchBoxMatches } from "@/lib/noteMatching";
import { useSearchFocus } from "./searchFocus";

// The drop-down outlives the focus a little, so a row under the pointer can still be seen.
const BLUR_DELAY_MS = 200;

export interface SearchBoxProps {
  /** Opens a drop-down row's note, as a card's click does. */
  onOpenNote: (note: Note) => void;
}

export function SearchBox({ onOpenNote }: SearchBoxProps) {
  const notes = useNoteStore((s) => s.notes);
  const searchQuery = useNoteStore((s) => s.searchQuery);
  const setSearchQuery = useNoteStore((s) => s.setSearchQuery);
  const [focused, setFocused] = useState(false);
  const blurTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const field = useRef<HTMLInputElement>(null);
  useSearchFocus(field);

  useEffect(() => () => {
    if (blurTimer.current) clearTimeout(blurTimer.current);
  }, []);

  const onFocus = () => {
    if (blurTimer.current) clearTimeout(blurTimer.current);
    blurTimer.current = null;
    setFocused(true);
  };
  const onBlur = () => {
    blurTimer.current = setTimeout(() => setFocused(false), BLUR_DELAY_MS);
  };

  const matches = searchBoxMatches(notes, searchQuery);
  const showDropdown = focused && searchQuery !== "";

  return (
    <div className="relative" data-testid="search-box">
      <motion.div animate={{ scale: focused ? 1.02 : 1 }} transition={{ duration: 0.3 }} className="relative">
        <Search className="pointer-events-none absolute left-4 top-1/2 z-10 h-4 w-4 -translate-y-1/2 text-muted-foreground" />
        <Input
          ref={field}
          value={searchQuery}
          onChange={(e) => setSearchQuery(e.target.value)}
          onFocus={onFocus}
          onBlur={onBlur}
          placeholder="Search your second brain... (Ctrl+K)"
          aria-label="Search your second brain"
          className="h-11 pl-11 pr-16"
        />
        <div className="pointer-events-none absolute right-3 top-1/2 hidden -translate-y-1/2 items-center gap-0.5 rounded border border-border px-1.5 py-0.5 text-[10px] text-muted-foreground sm:flex">
          <Command className="h-3 w-3" />K
        </div>
      </motion.div>

      <AnimatePresence>
        {showDropdown && (
          <MotionLayer
            initial={{ opacity: 0, y: -4, scale: 0.98 }}
            animate={{ opacity: 1, y: 0, scale: 1 }}
            exit={{ opacity: 0, y: -4, scale: 0.98 }}
            transition={{ duration: 0.15 }}
            className="absolute left-0 right-0 top-full z-50 mt-2"
          >
            <Card className="glass-strong max-h-80 overflow-y-auto border-t-0 p-2" data-testid="search-results">
              {matches.length === 0 ? (
                <div className="flex flex-col items-center py-6 text-sm text-muted-foreground">
                  <Sparkles className="mb-2 h-6 w-6 opacity-30" />
                  No results found
                </div>
              ) : (
                matches.map((note) => (
                  <div
                    key={note.id}
                    className="flex cursor-pointer gap-3 rounded-lg p-3 hover:bg-secondary/50"
                    data-testid="search-result"
                    // The field keeps the focus on press, so a slow click still finds its row.
                    onMouseDown={(e) => e.preventDefault()}
                    onClick={() => onOpenNote(note)}
                  >
                    <FileText className="mt-0.5 h-4 w-4 shrink-0 text-muted-foreground" />
                    <div className="min-w-0 flex-1">
                      <div className="truncate text-sm font-medium">{note.title || "Untitled"}</div>
                      <div className="truncate text-xs text-muted-foreground">{note.content}</div>
                      {note.tags && note.tags.length > 0 && (
                        <div className="mt-1 flex gap-1">
                          {note.tags.slice(0, 3).map((tag, i) => (
                            <Badge key={`${i}-${tag}`} variant="secondary" className="text-[10px]">
                              {tag}
                            </Badge>
                          ))}
                        </div>
                      )}
                    </div>
                  </div>
                ))
              )}
            </Card>
          </MotionLayer>
        )}
      </AnimatePresence>
    </div>
  );
}
