#pragma once
// The shell's start-up, on the real platform with the packed front end.

namespace qiv_lib {

// Ends the process with the event loop's exit code, or 101 when start-up fails.
void run();

}  // namespace qiv_lib
