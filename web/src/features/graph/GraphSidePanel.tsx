import { FileText, X } from "lucide-react";
import type { Note } from "@/lib/note";
import { Badge } from "@/components/ui/Badge";
import { Button } from "@/components/ui/Button";
import { Card } from "@/components/ui/Card";
import { useImageData } from "./useImageData";

/** The date alone, as the web view writes it in its default locale. */
function shortDate(iso: string): string {
  return new Date(iso).toLocaleDateString();
}

/** Reads one note beside the graph: picture, title, content, tags, summary and creation date. */
export function GraphSidePanel({ note, onClose }: { note: Note; onClose: () => void }) {
  // The web view cannot address local files, so the picture comes through the host like the node's.
  const picture = useImageData(note.image || undefined);
  const tags = note.tags ?? [];

  return (
    <Card className="graph-side-panel w-full max-w-sm flex-1 overflow-y-auto p-4">
      <div className="mb-3 flex items-center justify-between">
        <FileText className="h-4 w-4 text-muted-foreground" />
        <Button variant="ghost" size="icon" onClick={onClose} aria-label="Close">
          <X className="h-4 w-4" />
        </Button>
      </div>
      {note.image && picture.src && !picture.failed && (
        <img
          src={picture.src}
          alt={note.title}
          onError={picture.onError}
          onLoad={picture.onLoad}
          className="mb-3 h-32 w-full rounded-lg object-cover"
        />
      )}
      <h3 className="mb-2 font-semibold">{note.title}</h3>
      <p className="mb-3 line-clamp-6 whitespace-pre-wrap text-sm text-muted-foreground">{note.content}</p>
      {tags.length > 0 && (
        <div className="mb-3 flex flex-wrap gap-1">
          {tags.map((tag, i) => (
            <Badge key={`${i}-${tag}`} variant="secondary">
              {tag}
            </Badge>
          ))}
        </div>
      )}
      {note.summary && <p className="mb-3 text-sm italic text-muted-foreground">{note.summary}</p>}
      <p className="text-xs text-muted-foreground">{shortDate(note.created_at)}</p>
    </Card>
  );
}
