// Top-level component of the screen application.
export function App() {
  return <h1>Plumo TV</h1>;
}
