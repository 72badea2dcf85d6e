#pragma once

namespace harvelo {

// A test's handle on a moment of a run. With HARVELO_TEST_PAUSE set to
// "STEP:PATH" (one of "read", "commit", "renamed"), the run creates the file
// PATH when it reaches STEP and waits until the test removes it (at most a
// minute), so that the test can change the source or send a signal at that
// very moment. Unset, it costs one look at the environment per step.
void pauseForTest(const char* step);

}  // namespace harvelo
