import { forwardRef } from "react";
import { motion, useIsPresent, type HTMLMotionProps } from "motion/react";

/**
 * A motion.div that takes no pointer events from the moment its exit starts: the exit
 * animation waits for frames, which on a slow display come seconds apart, and an exiting
 * overlay must not catch the clicks meant for the page behind it meanwhile.
 */
export const MotionLayer = forwardRef<HTMLDivElement, HTMLMotionProps<"div">>(function MotionLayer(
  { style, ...props },
  ref,
) {
  const present = useIsPresent();
  return <motion.div ref={ref} {...props} style={present ? style : { ...style, pointerEvents: "none" }} />;
});
