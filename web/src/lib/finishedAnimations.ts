const RELEASED = Symbol("releasesCancelledAnimations");

/**
 * WebKit keeps every Web Animation on its timeline for the life of the document, cancelled
 * ones too, and an animation holds its effect's target: the animation library cancels each
 * animation once it ends, so every element that ever animated stayed in memory with the whole
 * element tree it was part of, long after its view had gone. An animation kept for a finish
 * handler closes over the element as well. A cancelled animation has nothing left to show or
 * finish: it leaves its timeline and lets go of its finish handler.
 *
 * This holds while nothing plays a cancelled animation again. The animation library's play()
 * does call animation.play(), but only from the controls that animate() and useAnimate hand
 * out, which this page never uses; its components start each animation afresh. One played
 * after all would stand still at its start, with no timeline to move it.
 */
export function releaseCancelledAnimations(proto: Animation | undefined = globalThis.Animation?.prototype) {
  if (!proto || RELEASED in proto) return;
  const cancel = proto.cancel;
  Object.defineProperty(proto, RELEASED, { value: true });
  proto.cancel = function (this: Animation) {
    cancel.call(this);
    this.onfinish = null;
    this.timeline = null;
  };
}
