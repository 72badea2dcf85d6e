#pragma once

namespace harvelo {

// Where a save stands, for a signal handler to read safely (every function
// here is async-signal-safe). From the moment a workbook starts to take its
// path (the rename) until its front end has reported the result, a request
// to stop is held: the handler records it instead of acting, so that the run
// never calls "not saved" a workbook that is already in place.
void holdStops();
// Ends the hold; returns the signal that came meanwhile, 0 for none.
int releaseStops();
// Whether stops are held; a handler that sees it records its signal here.
bool stopsHeld();
void recordHeldStop(int signal);

}  // namespace harvelo
