import { getDialogBinding } from "@/lib/dialogBinding";

export const FILE_DIALOG_UNAVAILABLE = "File dialog not available in this context";

const IMAGE_FILTER = { name: "Images", extensions: ["png", "jpg", "jpeg", "gif", "bmp"] };

/** The file name of a path: after the last "/", else after the last backslash, else "screenshot". */
export function pictureFileName(path: string): string {
  const afterSlash = path.slice(path.lastIndexOf("/") + 1);
  if (afterSlash) return afterSlash;
  const afterBackslash = path.slice(path.lastIndexOf("\\") + 1);
  return afterBackslash || "screenshot";
}

/** The part of the path after its last "/", as the picture panel shows it. */
export function pictureLabel(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

/** Lets the user pick one picture; its path, or null when cancelled. Rejects when no dialog can be shown. */
export async function pickPicture(): Promise<string | null> {
  const { open } = await getDialogBinding();
  const answer = await open({ multiple: false, filters: [IMAGE_FILTER] });
  if (answer === null || answer === undefined) return null;
  return String(answer);
}
