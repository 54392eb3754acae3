// plumo-tv: the screen application.
#include <malloc.h>

#include "host/app/application.h"

int main(int argc, char** argv) {
  // Each cast starts and ends streaming threads, and glibc gives new threads
  // arenas of their own (up to eight per core), each keeping what was freed in
  // it: plumo-tv's resident memory rose by about 4 MB a cast until every
  // arena had its share (bench/casts on 15 cores, side by side: +115 MB over
  // casts 10 to 40 with glibc's default, +42 MB with two arenas).
  mallopt(M_ARENA_MAX, 2);
  // glibc raises its threshold for serving a block by mmap to the size of
  // each large block freed, so a cast's picture-sized buffers come from the
  // arenas from then on and their holes stay resident: plumo-tv still rose
  // in 8 MB steps (+0.33 MB a cast over 50 short casts). Fixed, large blocks
  // always go back to the system when freed (+0.02 MB a cast, side by side).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  return plumo::run_application(argc, argv);
}
