// Root component until the application shell lands.
export function App() {
  return <main className="p-8 text-lg">Quorvane</main>;
}
