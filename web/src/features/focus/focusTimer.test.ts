import { describe, expect, it } from "vitest";
import { AMBIENT_SOUNDS, breakMinutes, focusMinutes, formatClock, minutesLabel, ringProgress } from "./focusTimer";
import { CHIME_URL } from "./chime";

describe("clock", () => {
  it.each([
    [1500, "25:00"],
    [3725, "62:05"],
    [59, "00:59"],
    [1, "00:01"],
    [0, "00:00"],
    [6000, "100:00"],
  ])("%d seconds read %s", (s, text) => expect(formatClock(s)).toBe(text));
});

describe("lengths and ring", () => {
  it.each([
    [{ focusDuration: 25, shortBreakDuration: 5 }, 25, 5],
    [{ focusDuration: 0, shortBreakDuration: 10 }, 25, 10],
    [{ focusDuration: 50, shortBreakDuration: 0 }, 50, 5],
    [{} as never, 25, 5],
  ])("%o gives focus %d and break %d minutes", (settings, focus, brk) => {
    expect(focusMinutes(settings)).toBe(focus);
    expect(breakMinutes(settings)).toBe(brk);
  });

  it.each([
    [1500, 25, 0],
    [1500, 50, 141.5],
    [0, 25, 283],
    [300, 5, 0],
    [3000, 25, 0],
  ])("%d s left of a %d-minute focus draw %d", (left, focus, dash) => expect(ringProgress(left, focus)).toBeCloseTo(dash));

  it("tracked minutes are rounded down", () => {
    expect(minutesLabel(4500)).toBe("75m");
    expect(minutesLabel(119)).toBe("1m");
  });
});

describe("fixed data", () => {
  it("lists the six sounds in display order", () => {
    expect(AMBIENT_SOUNDS.map((s) => [s.id, s.label])).toEqual([
      ["rain", "Rain"], ["forest", "Forest"], ["waves", "Ocean"], ["cafe", "Café"], ["white", "White Noise"], ["lofi", "Lo-Fi"],
    ]);
    expect(AMBIENT_SOUNDS[0].icon).toBe("\u{1F327}\u{FE0F}");
  });

  it("the chime is an 87-byte 8 kHz mono 8-bit wave of near-silence", () => {
    expect(CHIME_URL).toHaveLength(138);
    const [head, data] = CHIME_URL.split(",");
    expect(head).toBe("data:audio/wav;base64");
    expect(data).toHaveLength(116);
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const view = new DataView(bytes.buffer);
    const text = (at: number) => String.fromCharCode(...bytes.slice(at, at + 4));
    expect(bytes).toHaveLength(87);
    expect([text(0), view.getUint32(4, true), text(8), text(12)]).toEqual(["RIFF", 1658, "WAVE", "fmt "]);
    expect([view.getUint16(20, true), view.getUint16(22, true), view.getUint32(24, true), view.getUint16(34, true)]).toEqual([1, 1, 8000, 8]);
    expect([text(36), view.getUint32(40, true)]).toEqual(["data", 1546]);
    expect([...bytes.slice(44)].every((b) => b === 127 || b === 128)).toBe(true);
  });
});
