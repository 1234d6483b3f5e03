import { forwardRef, type HTMLAttributes } from "react";
import { cn } from "@/lib/utils";

export type BadgeVariant = "default" | "secondary" | "destructive" | "outline" | "accent";

const VARIANTS: Record<BadgeVariant, string> = {
  default: "border border-primary/20 bg-primary/20 text-primary",
  secondary: "bg-secondary text-secondary-foreground",
  destructive: "border border-destructive/20 bg-destructive/20 text-error",
  outline: "border border-border text-foreground",
  accent: "border border-accent/20 bg-accent/20 text-accent",
};

export interface BadgeProps extends HTMLAttributes<HTMLDivElement> {
  variant?: BadgeVariant;
}

export const Badge = forwardRef<HTMLDivElement, BadgeProps>(({ className, variant = "default", ...props }, ref) => (
  <div
    ref={ref}
    className={cn(
      "inline-flex items-center rounded-full px-2.5 py-0.5 text-xs font-medium transition-colors",
      VARIANTS[variant],
      className,
    )}
    {...props}
  />
));
Badge.displayName = "Badge";
