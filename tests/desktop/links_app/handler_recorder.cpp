// The desktop's default handler in the link opener's test: qiv_handler_recorder FOLDER ADDRESS.
// Notes, each as one line appended to a file in FOLDER, the address it was given ("handled"),
// WebKitGTK's compositing switch as it found it ("handler-switches"), and the signal mask and
// ignored signals it was started with ("handler-signals", "blocked HEX ignored HEX" as the kernel
// shows them). It changes neither before reading them: a shell would clear its own mask and hide
// a blocked one.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// The hexadecimal value of a "Name:\tvalue" line of /proc/self/status; "?" when it is missing.
std::string status_field(const std::string& name) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = name + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(line.find_first_not_of(" \t", prefix.size()));
  }
  return "?";
}

bool append_line(const std::string& file, const std::string& line) {
  std::ofstream out(file, std::ios::app);
  out << line << '\n';
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: qiv_handler_recorder FOLDER ADDRESS\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::string signals = "blocked " + status_field("SigBlk") + " ignored " + status_field("SigIgn");
  const char* compositing = std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  // The address last: the test waits for it, and finds the other two written by then.
  const bool written = append_line(folder + "/handler-signals", signals) &&
                       append_line(folder + "/handler-switches", "[" + std::string(compositing ? compositing : "") + "]") &&
                       append_line(folder + "/handled", argv[2]);
  if (!written) {
    std::cerr << "qiv_handler_recorder: cannot write to " << folder << "\n";
    return 1;
  }
  return 0;
}
