import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installNativeStandIn, type NativeStandIn } from "@/test/nativeStandIn";
import { byText, click, mount, pageText, run, unmount } from "@/test/testKit";

let native: NativeStandIn;
let played: number;

async function mountFocus(settings: Record<string, unknown> = {}) {
  vi.resetModules();
  const { FocusMode } = await import("./FocusMode");
  const { useFocusStore } = await import("@/stores/useFocusStore");
  const { useAppStore } = await import("@/stores/useAppStore");
  useAppStore.setState({ settings: { ...useAppStore.getState().settings, ...settings } });
  await mount(<FocusMode />);
  return { FocusMode, useFocusStore };
}

const clock = () => document.querySelector('[data-testid="focus-clock"]')!.textContent;
const ringDash = () => document.querySelector('[data-testid="focus-ring"]')!.getAttribute("stroke-dasharray");
const ticks = (n: number) => run(() => vi.advanceTimersByTime(n * 1000));

beforeEach(() => {
  vi.useFakeTimers();
  native = installNativeStandIn();
  played = 0;
  vi.spyOn(window.HTMLMediaElement.prototype, "play").mockImplementation(function (this: HTMLMediaElement) {
    played++;
    expect(this.volume).toBeCloseTo(0.3);
    return Promise.resolve();
  });
});
afterEach(() => {
  unmount();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("FocusMode", () => {
  it("loads the sessions when shown and counts them: Total, Tracked and the recent list", async () => {
    const row = (id: string) => ({ id, type: "pomodoro", duration: 1500, completed: 1, started_at: "2026-01-01T10:00:00.000Z", ended_at: "2026-01-01T10:25:00.000Z" });
    native.on("plugin:sql|select", () => [row("a"), row("b"), row("c")]);
    await mountFocus();
    expect(native.callsOf("plugin:sql|select")).toHaveLength(1);
    expect(pageText()).toContain("Session 4");
    expect(pageText()).toContain("75mTracked");
    expect(pageText()).toContain("3Total");
    expect(pageText()).toContain("Recent Sessions");
  });

  it("a full default countdown completes on its 1,500th tick at 00:01, stores a session and chimes once", async () => {
    const { useFocusStore } = await mountFocus();
    expect(clock()).toBe("25:00");
    expect(pageText()).not.toContain("Recent Sessions");
    await click(byText("Start"));
    await ticks(1499);
    expect(clock()).toBe("00:01");
    expect(pageText()).not.toContain("Session Complete!");
    await ticks(1);
    expect(pageText()).toContain("Session Complete!");
    expect(clock()).toBe("00:01");
    expect(byText("Again")).toBeTruthy();
    expect(played).toBe(1);
    expect(native.callsOf("plugin:sql|execute")).toHaveLength(1);
    expect(pageText()).toContain("1Today");
    expect(pageText()).toContain("25mTracked");
    expect(pageText()).toContain("Session 2");
    await ticks(5);
    expect(played).toBe(1);
    await click(byText("Again"));
    expect(useFocusStore.getState().timerState).toBe("idle");
    expect(clock()).toBe("25:00");
  });

  it("the first countdown starts at 1500 s whatever the setting; a reset applies the focus length", async () => {
    await mountFocus({ focusDuration: 50 });
    expect(clock()).toBe("25:00");
    expect(ringDash()).toBe("141.5 283");
    await click(document.querySelector<HTMLElement>('[aria-label="Reset timer"]')!);
    expect(clock()).toBe("50:00");
    expect(ringDash()).toBe("0 283");
  });

  it("the break preset sets the break length, its label stays (5m), and a completed break is stored as its length", async () => {
    await mountFocus({ shortBreakDuration: 10, focusDuration: 0 });
    await click(byText("Take a break (5m)"));
    expect(clock()).toBe("10:00");
    await click(byText("Start"));
    await ticks(600);
    expect(pageText()).toContain("Session Complete!");
    expect((native.callsOf("plugin:sql|execute")[0].args.values as unknown[]).slice(1, 4)).toEqual(["pomodoro", 600, 1]);
    expect(pageText()).toContain("10mTracked");
  });

  it("pause stops the clock; leaving the view halts it and coming back resumes", async () => {
    const { FocusMode, useFocusStore } = await mountFocus();
    await click(byText("Start"));
    await ticks(3);
    await click(byText("Pause"));
    await ticks(5);
    expect(clock()).toBe("24:57");
    await click(byText("Start"));
    await ticks(2);
    unmount();
    await ticks(10);
    expect(useFocusStore.getState()).toMatchObject({ timerState: "running", timeRemaining: 1495 });
    await mount(<FocusMode />);
    await ticks(1);
    expect(clock()).toBe("24:54");
  });

  it("an ambient sound is chosen and cleared by a second click; the switch flips its label", async () => {
    const { useFocusStore } = await mountFocus();
    await click(byText("🌊Ocean"));
    expect(useFocusStore.getState().ambientSound).toBe("waves");
    await click(byText("🌊Ocean"));
    expect(useFocusStore.getState().ambientSound).toBeNull();
    await click(byText("Enable Focus Mode"));
    expect(useFocusStore.getState().isFocusMode).toBe(true);
    expect(byText("Disable Focus Mode")).toBeTruthy();
  });
});
