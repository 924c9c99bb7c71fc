// Runs a program as a terminal's job and writes how it ended into the file $EXIT_RECORD, as a
// shell's $? (128 + the signal for one that a signal ended), once it has ended. A shell around the
// program would die with its terminal and could not say; the recorder outlives the hangup and a
// session's end signals, while the program starts with the signal actions and the mask that the
// recorder was started with (so nohup's SIGHUP stays ignored, and nothing else is).
//   exit_recorder PROGRAM [ARGUMENTS...]
//   exit_recorder -c COMMAND    as make's SHELL: /bin/sh starts the command
// The recorder's own exit code is the program's.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr int end_signals[] = {SIGHUP, SIGINT, SIGTERM};

int fail(const char* what) {
  std::fprintf(stderr, "exit_recorder: %s: %s\n", what, std::strerror(errno));
  return 127;
}

// Written whole under another name first, so that whoever waits for the file reads it complete.
bool write_record(const std::string& file, int code) {
  const std::string part = file + ".part";
  std::FILE* out = std::fopen(part.c_str(), "w");
  if (!out) return false;
  const bool written = std::fprintf(out, "%d\n", code) > 0;
  return std::fclose(out) == 0 && written && std::rename(part.c_str(), file.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("EXIT_RECORD");
  if (!record || !*record || argc < 2) {
    std::fprintf(stderr, "usage: EXIT_RECORD=FILE exit_recorder PROGRAM [ARGUMENTS...] | -c COMMAND\n");
    return 2;
  }
  struct sigaction inherited[std::size(end_signals)];
  sigset_t inherited_mask;
  sigprocmask(SIG_SETMASK, nullptr, &inherited_mask);
  for (std::size_t i = 0; i < std::size(end_signals); ++i) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(end_signals[i], &ignore, &inherited[i]);
  }

  const pid_t child = fork();
  if (child < 0) return fail("fork");
  if (child == 0) {
    for (std::size_t i = 0; i < std::size(end_signals); ++i) sigaction(end_signals[i], &inherited[i], nullptr);
    sigprocmask(SIG_SETMASK, &inherited_mask, nullptr);
    if (std::strcmp(argv[1], "-c") == 0) {
      // The command takes the shell's place, as make runs a simple line itself: a shell left
      // between would be the one that a hangup ends.
      const std::string command = std::string("exec ") + (argc > 2 ? argv[2] : "true");
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    } else {
      execvp(argv[1], argv + 1);
    }
    std::_Exit(fail("exec"));
  }

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return fail("waitpid");
  }
  const int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  if (!write_record(record, code)) return fail(record);
  return code;
}
