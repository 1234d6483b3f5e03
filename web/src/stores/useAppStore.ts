import { create } from "zustand";
import { getStoreBinding } from "@/lib/storeBinding";
import { DEFAULT_AI_ENDPOINT, DEFAULT_AI_MODEL } from "@/lib/ai";

export interface AppSettings {
  hotkey: string;
  ollamaEndpoint: string;
  ollamaModel: string;
  theme: "dark" | "light" | "system" | (string & {});
  autoTag: boolean;
  autoSummarize: boolean;
  focusDuration: number;
  shortBreakDuration: number;
  longBreakDuration: number;
  longBreakInterval: number;
  language: string;
  /** Keys a stored file holds beyond these travel along unchanged. */
  [extra: string]: unknown;
}

export const DEFAULT_SETTINGS: AppSettings = {
  hotkey: "Ctrl+Shift+C",
  ollamaEndpoint: DEFAULT_AI_ENDPOINT,
  ollamaModel: DEFAULT_AI_MODEL,
  theme: "dark",
  autoTag: true,
  autoSummarize: true,
  focusDuration: 25,
  shortBreakDuration: 5,
  longBreakDuration: 15,
  longBreakInterval: 4,
  language: "en",
};

const SETTINGS_FILE = "settings.json";
const SETTINGS_KEY = "settings";
const SAVE_DELAY_MS = 500;

export interface AppState {
  sidebarOpen: boolean;
  captureOpen: boolean;
  settingsOpen: boolean;
  settings: AppSettings;
  setSidebarOpen: (open: boolean) => void;
  toggleSidebar: () => void;
  setCaptureOpen: (open: boolean) => void;
  setSettingsOpen: (open: boolean) => void;
  updateSettings: (partial: Partial<AppSettings>) => void;
}

export const useAppStore = create<AppState>((set, get) => ({
  sidebarOpen: true,
  captureOpen: false,
  settingsOpen: false,
  settings: DEFAULT_SETTINGS,
  setSidebarOpen: (open) => set({ sidebarOpen: open }),
  toggleSidebar: () => set((state) => ({ sidebarOpen: !state.sidebarOpen })),
  setCaptureOpen: (open) => set({ captureOpen: open }),
  setSettingsOpen: (open) => set({ settingsOpen: open }),
  updateSettings: (partial) => {
    const settings = { ...get().settings, ...partial } as AppSettings;
    set({ settings });
    void persistSettings(settings);
  },
}));

let pendingSave: ReturnType<typeof setTimeout> | null = null;
// Persists run one after another, so the file ends with the object of the last change.
let persistQueue: Promise<void> = Promise.resolve();

/** Writes the whole settings object to "settings.json"; logs and keeps memory as is on failure. */
export function persistSettings(settings: AppSettings): Promise<void> {
  persistQueue = persistQueue.then(async () => {
    try {
      const { load } = await getStoreBinding();
      const store = await load(SETTINGS_FILE);
      await store.set(SETTINGS_KEY, settings);
      if (pendingSave !== null) clearTimeout(pendingSave);
      pendingSave = setTimeout(() => {
        pendingSave = null;
        // A failed save is left to the page-wide handler of unhandled rejections.
        void store.save();
      }, SAVE_DELAY_MS);
    } catch (error) {
      console.log("Settings persistence not available:", error);
    }
  });
  return persistQueue;
}

/** Merges the stored settings over those in force; any failure leaves them silently as they are. */
export async function loadSettings(): Promise<void> {
  try {
    const { load } = await getStoreBinding();
    const store = await load(SETTINGS_FILE);
    const stored = await store.get<Partial<AppSettings>>(SETTINGS_KEY);
    if (stored) useAppStore.getState().updateSettings(stored);
  } catch {
    // No stored settings: the defaults stay in force.
  }
}
