// plumo-tv: the screen application.
#include "host/app/application.h"

int main(int argc, char** argv) { return plumo::run_application(argc, argv); }
