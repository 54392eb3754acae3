// Where the home screen's splash puts the brand mark in a window of a given
// size, so that the host's own splash draws the mark on the very pixels the
// page's splash will, and the hand-over from one to the other shows no jump.
// The page's splash is a column centred in the window: the mark, a gap under
// it, then the spinner's row, each sized by the window:
//   mark    clamp(160px, 18vw, 280px) square
//   gap     clamp(0.5rem, 2vh, 1.5rem)
//   spinner clamp(48px, 12vh, 150px) high
// (frontend/ui/home/SplashPanel.tsx and layout.ts; a change there is a change
// here).
#pragma once

namespace plumo {

// A square in window coordinates (logical pixels, top-left origin).
struct SquareBox {
  double x = 0, y = 0, size = 0;
};

SquareBox splash_mark_box(double width, double height);

}  // namespace plumo
