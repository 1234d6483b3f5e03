// The dialog binding is a separate script, fetched the first time a file is picked.
export type DialogBinding = typeof import("./dialog");

export function getDialogBinding(): Promise<DialogBinding> {
  return import("./dialog");
}
