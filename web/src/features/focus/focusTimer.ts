import type { AppSettings } from "@/stores/useAppStore";

export const RING_CIRCUMFERENCE = 283;

/** Focus length in minutes: the setting, or 25 when it is 0 or missing. */
export function focusMinutes(settings: Pick<AppSettings, "focusDuration">): number {
  return settings.focusDuration || 25;
}

/** Break length in minutes: the setting, or 5 when it is 0 or missing. */
export function breakMinutes(settings: Pick<AppSettings, "shortBreakDuration">): number {
  return settings.shortBreakDuration || 5;
}

const two = (n: number) => String(n).padStart(2, "0");

/** The clock text, minutes and seconds with at least two digits each: 3725 gives "62:05". */
export function formatClock(seconds: number): string {
  return `${two(Math.floor(seconds / 60))}:${two(seconds % 60)}`;
}

/** Length of the ring's drawn arc, measured against the full focus countdown. */
export function ringProgress(timeRemaining: number, focusMin: number): number {
  return Math.max(0, (1 - timeRemaining / (focusMin * 60)) * RING_CIRCUMFERENCE);
}

/** Whole minutes of a number of seconds, as the figures show them: "25m". */
export function minutesLabel(seconds: number): string {
  return `${Math.floor(seconds / 60)}m`;
}

export interface AmbientSound {
  id: string;
  label: string;
  icon: string;
}

export const AMBIENT_SOUNDS: AmbientSound[] = [
  { id: "rain", label: "Rain", icon: "\u{1F327}\u{FE0F}" },
  { id: "forest", label: "Forest", icon: "\u{1F332}" },
  { id: "waves", label: "Ocean", icon: "\u{1F30A}" },
  { id: "cafe", label: "Café", icon: "\u{2615}" },
  { id: "white", label: "White Noise", icon: "\u{1F90D}" },
  { id: "lofi", label: "Lo-Fi", icon: "\u{1F3B5}" },
];
