// The key-value binding is a separate script, fetched the first time a file is read or written.
export type StoreBinding = typeof import("./store");

let binding: Promise<StoreBinding> | null = null;

export function getStoreBinding(): Promise<StoreBinding> {
  if (!binding) {
    binding = import("./store");
  }
  return binding;
}
