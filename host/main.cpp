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
  return plumo::run_application(argc, argv);
}
