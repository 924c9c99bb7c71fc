// The executable's entry: the shell reads no arguments and no environment of its own.

#include <cstdio>
#include <exception>

#include "lib/run.hpp"
#include "lib/run_application.hpp"

namespace qiv {

int main() {
  // What escapes here is a panic: reported, and the process ends with 101.
  try {
    qiv_lib::run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "panicked: %s\n", error.what());
    return qiv_lib::fatal_exit_code;
  } catch (...) {
    std::fprintf(stderr, "panicked with an exception that is not a std::exception\n");
    return qiv_lib::fatal_exit_code;
  }
  return 0;
}

}  // namespace qiv

int main() { return qiv::main(); }
