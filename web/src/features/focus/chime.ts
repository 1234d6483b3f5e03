// A few milliseconds of near-silence: the completion only needs the audio element to play something.
export const CHIME_URL =
  "data:audio/wav;base64,UklGRnoGAABXQVZFZm10IBAAAAABAAEAQB8AAEAfAAABAAgAZGF0YQoGAACAf4B/gH+Af4B/gH+Af4B/gH+Af4B/gH+Af4B/gH+Af4B/gH+Af4B/gH+A";

/** Plays the chime at 30 % volume; a failure to create or start it leaves the completion alone. */
export function playChime(): void {
  try {
    const audio = new Audio(CHIME_URL);
    audio.volume = 0.3;
    // A later refusal of the audio element is left to the page-wide handler of unhandled rejections.
    void audio.play();
  } catch {
    // No audio element: the session still completes.
  }
}
