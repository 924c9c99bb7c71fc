#pragma once
// Runs one piece of work on a named thread with a stack of a chosen size, and waits for it.
// std::thread cannot set a stack size, hence POSIX threads.

#include <cstddef>
#include <functional>
#include <string>
#include <variant>

namespace qiv_lib {

struct ThreadJoined {};
struct ThreadPanicked {};  // the work threw; the thread wrote its own report to stderr
struct ThreadNotStarted {
  std::string os_error;  // e.g. "Resource temporarily unavailable (os error 11)"
};

using ThreadOutcome = std::variant<ThreadJoined, ThreadPanicked, ThreadNotStarted>;

// Linux keeps 15 bytes of the name.
ThreadOutcome run_on_thread(const std::string& name, std::size_t stack_size, std::function<void()> work);

}  // namespace qiv_lib
