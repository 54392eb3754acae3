// The style transform of the page's video element: a turn, then a scale.
export function buildVideoTransform(angle: number, scale: number): string {
  const items: string[] = [];
  if (angle !== 0) items.push(`rotate(${angle}deg)`);
  if (scale !== 1) items.push(`scale(${scale})`);
  return items.length > 0 ? items.join(" ") : "none";
}
