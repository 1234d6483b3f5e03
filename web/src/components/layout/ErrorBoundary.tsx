import { Component, type ErrorInfo, type ReactNode } from "react";
import { CircleAlert, RefreshCw } from "lucide-react";

interface Props {
  children: ReactNode;
}

interface State {
  error: Error | null;
}

/** Keeps a view that fails while drawing from taking the whole page down. */
export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: Error): State {
    return { error };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    console.error("ErrorBoundary:", error, info);
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div className="flex h-full min-h-[300px] flex-col items-center justify-center bg-background p-8 text-center">
        <CircleAlert className="h-10 w-10 text-destructive" />
        <h2 className="mt-3 text-base font-semibold">View crashed</h2>
        <p className="mt-1 max-w-[320px] text-xs text-muted-foreground">
          {error.message || "An unexpected error occurred in this view"}
        </p>
        <div className="mt-4 flex gap-3">
          <button
            type="button"
            onClick={() => this.setState({ error: null })}
            className="inline-flex items-center gap-1.5 rounded-lg bg-primary px-4 py-2 text-xs font-medium text-primary-foreground"
          >
            <RefreshCw className="h-3 w-3" />
            Retry
          </button>
          <button
            type="button"
            onClick={() => window.location.reload()}
            className="rounded-lg bg-secondary px-4 py-2 text-xs font-medium text-secondary-foreground"
          >
            Reload App
          </button>
        </div>
      </div>
    );
  }
}
