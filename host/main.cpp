// plumo-tv: the screen application.
#include "app/application.h"

int main(int argc, char** argv) { return plumo::run_application(argc, argv); }
