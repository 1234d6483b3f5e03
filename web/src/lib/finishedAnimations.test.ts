import { describe, expect, it } from "vitest";
import { releaseCancelledAnimations } from "./finishedAnimations";

// The page's document has no Web Animations here: this class holds what the engine's animation
// holds (its timeline and finish handler) and counts the engine's own cancels.
class EngineAnimation {
  timeline: object | null = { name: "document timeline" };
  onfinish: (() => void) | null = () => {};
  cancels = 0;
  cancel() {
    this.cancels++;
  }
}

function released(): EngineAnimation {
  releaseCancelledAnimations(EngineAnimation.prototype as unknown as Animation);
  return new EngineAnimation();
}

describe("releaseCancelledAnimations", () => {
  it("takes a cancelled animation off its timeline and drops its finish handler", () => {
    const animation = released();
    animation.cancel();
    expect(animation.cancels).toBe(1);
    expect(animation.timeline).toBeNull();
    expect(animation.onfinish).toBeNull();
  });

  it("leaves an animation that was not cancelled as it was", () => {
    const animation = released();
    expect(animation.timeline).not.toBeNull();
    expect(animation.onfinish).not.toBeNull();
  });

  it("wraps cancel once however often it is called", () => {
    released();
    const wrapped = EngineAnimation.prototype.cancel;
    const animation = released();
    expect(EngineAnimation.prototype.cancel).toBe(wrapped);
    animation.cancel();
    expect(animation.cancels).toBe(1);
  });

  it("does nothing without Web Animations", () => {
    expect(() => releaseCancelledAnimations(undefined)).not.toThrow();
  });
});
