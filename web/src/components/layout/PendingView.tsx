/** Stands in the view area for a view that has not been built yet. */
export function PendingView({ name }: { name: string }) {
  return (
    <div className="flex h-full items-center justify-center p-6" data-testid="pending-view">
      <div className="text-center">
        <h1 className="text-2xl font-bold">{name}</h1>
        <p className="mt-2 text-sm text-muted-foreground">This view is coming soon.</p>
      </div>
    </div>
  );
}
