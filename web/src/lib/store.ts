// Key-value store facility binding: fetched as its own script on first use (see storeBinding.ts).
import { invoke } from "./ipc";
import { listen, type UnlistenFn } from "./event";

interface StoreChange {
  path: string;
  resourceId: number;
  key: string;
  value: unknown;
  exists: boolean;
}

/** One open key-value file of the facility. */
export class KeyValueStore {
  private constructor(readonly rid: number) {}

  /** Opens a file relative to the application's data directory; a file already open answers the same store. */
  static async load(path: string): Promise<KeyValueStore> {
    const rid = await invoke<number>("plugin:store|load", { path });
    return new KeyValueStore(rid);
  }

  /** The key's value, or undefined when the key does not exist. */
  async get<T>(key: string): Promise<T | undefined> {
    const [value, exists] = await invoke<[T, boolean]>("plugin:store|get", { rid: this.rid, key });
    return exists ? value : undefined;
  }

  async set(key: string, value: unknown): Promise<void> {
    await invoke("plugin:store|set", { rid: this.rid, key, value });
  }

  async save(): Promise<void> {
    await invoke("plugin:store|save", { rid: this.rid });
  }

  /** Follows changes of one key of this store. */
  onKeyChange<T>(key: string, cb: (value: T | undefined) => void): Promise<UnlistenFn> {
    return listen<StoreChange>("store://change", (e) => {
      if (e.payload.resourceId === this.rid && e.payload.key === key) {
        cb(e.payload.exists ? (e.payload.value as T) : undefined);
      }
    });
  }
}

export async function load(path: string): Promise<KeyValueStore> {
  return KeyValueStore.load(path);
}
