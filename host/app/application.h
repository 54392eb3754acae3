// Start-up of the screen application: builds the application context,
// registers the host's commands, opens the main window with the page and runs
// the event loop. main() only calls this.
#pragma once

namespace plumo {

// Returns the process's exit status: 0 after a normal quit, 101 when the
// application context or the event loop failed, 2 for a bad command line.
int run_application(int argc, char** argv);

}  // namespace plumo
