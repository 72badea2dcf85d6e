#pragma once

#include <QString>

#include <functional>

// Runs `procedure` in a child process (fork) that handles signals as the
// window does: what the window's main() sets (harvelo::turnWriteSignalsIntoErrors),
// the rest at the system's defaults, so that a file-size limit meets the
// real disposition of SIGXFSZ and a crash ends the child, not the test.
// Returns what `procedure` returned, or why the child did not report: killed
// by a signal, or still running after `timeoutMs` (then killed: a test never
// waits for good). POSIX only.
QString inWindowLikeChild(const std::function<QString()>& procedure, int timeoutMs = 60000);
