// Node positions live in the key-value file "graph.json", or in local storage where the facility is away.
import { getStoreBinding } from "@/lib/storeBinding";
import type { PositionsMap } from "./graphModel";

export const POSITIONS_FILE = "graph.json";
export const POSITIONS_KEY = "graphPositions";

function asMap(value: unknown): PositionsMap {
  return value !== null && typeof value === "object" ? (value as PositionsMap) : {};
}

function readLocal(): PositionsMap {
  try {
    const text = window.localStorage.getItem(POSITIONS_KEY);
    return text === null ? {} : asMap(JSON.parse(text));
  } catch {
    return {};
  }
}

/** The saved positions; never fails and logs nothing. */
export async function loadGraphPositions(): Promise<PositionsMap> {
  try {
    const { load } = await getStoreBinding();
    const store = await load(POSITIONS_FILE);
    return asMap(await store.get<PositionsMap>(POSITIONS_KEY));
  } catch {
    return readLocal();
  }
}

async function writePositions(positions: PositionsMap): Promise<void> {
  try {
    const { load } = await getStoreBinding();
    const store = await load(POSITIONS_FILE);
    await store.set(POSITIONS_KEY, positions);
    await store.save();
  } catch {
    try {
      window.localStorage.setItem(POSITIONS_KEY, JSON.stringify(positions));
    } catch {
      // No place left to keep them: the positions live until the page closes.
    }
  }
}

// Saves run one after another, so the file ends with the map of the most recent drag.
let saveQueue: Promise<void> = Promise.resolve();

/** Writes the whole map; never fails, and callers need not wait for it. */
export function saveGraphPositions(positions: PositionsMap): Promise<void> {
  saveQueue = saveQueue.then(() => writePositions(positions));
  return saveQueue;
}
