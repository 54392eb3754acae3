// Reads the mark's one path out of its vector source. Kept apart from the
// component so that the build (which describes the splash to the host) reads
// it the same way the page does.

/** The `d` attribute of the source's one path. */
export function markPathOf(svg: string): string {
  const path = / d="([^"]+)"/.exec(svg)?.[1];
  if (!path) throw new Error("the mark's source holds no path");
  return path;
}
