#pragma once

// How many threads this process runs now; 0 when the system does not say.
int threadCountOfThisProcess();
