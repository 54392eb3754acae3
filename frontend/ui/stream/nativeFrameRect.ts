// The rectangle of an element as the native video layer takes it: CSS pixels
// with the origin at the window's bottom-left corner, unrounded.
export interface NativeFrameRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export function nativeFrameRectOf(bounds: DOMRect, windowInnerHeight: number): NativeFrameRect {
  return { x: bounds.left, y: windowInnerHeight - bounds.bottom, w: bounds.width, h: bounds.height };
}

export function sameRect(a: NativeFrameRect | null, b: NativeFrameRect): boolean {
  return a !== null && a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h;
}
