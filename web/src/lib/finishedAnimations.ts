const RELEASED = Symbol("releasesCancelledAnimations");

/**
 * WebKit keeps a Web Animation (and whatever its handlers close over) alive for as long as it
 * has a timeline and an event handler, even once it has been cancelled. The animation library
 * sets a finish handler that closes over the animated element and cancels the animation when it
 * ends, so every view and dialog that ever animated stayed in memory with its whole element
 * tree. A cancelled animation has nothing left to finish: its finish handler is let go.
 */
export function releaseCancelledAnimations(proto: Animation | undefined = globalThis.Animation?.prototype) {
  if (!proto || RELEASED in proto) return;
  const cancel = proto.cancel;
  Object.defineProperty(proto, RELEASED, { value: true });
  proto.cancel = function (this: Animation) {
    cancel.call(this);
    this.onfinish = null;
  };
}
