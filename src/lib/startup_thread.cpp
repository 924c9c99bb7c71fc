/*
 * Runs one piece of work on a POSIX thread with a caller-chosen stack size, blocks until it ends,
 * and reports one of three outcomes. The ThreadWork lives on run_on_thread's stack; the join keeps
 * it alive while run_work uses it. Exceptions never leave the thread: run_work reports them itself
 * and sets the flag that is read after the join.
 */
#include "lib/startup_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace qiv_lib {
namespace {

struct ThreadWork {
  std::string name;
  std::function<void()> work;
  bool panicked = false;
};

void report_panic(const std::string& thread, const char* what) {
  std::fprintf(stderr, "thread '%s' panicked:\n%s\n", thread.c_str(), what);
}

void* run_work(void* argument) {
  auto* work = static_cast<ThreadWork*>(argument);
  // Named from inside, so the name is there before the work starts. Linux keeps 15 bytes of
  // a name and refuses a longer one whole.
  pthread_setname_np(pthread_self(), work->name.substr(0, 15).c_str());
  try {
    work->work();
  } catch (const std::exception& error) {
    report_panic(work->name, error.what());
    work->panicked = true;
  } catch (...) {
    report_panic(work->name, "an exception that is not a std::exception");
    work->panicked = true;
  }
  return nullptr;
}

std::string os_error(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

ThreadOutcome run_on_thread(const std::string& name, std::size_t stack_size, std::function<void()> work) {
  ThreadWork state{name, std::move(work)};
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes)) return ThreadNotStarted{os_error(error)};
  // If setting the stack size fails, the create is skipped but the destroy below still runs, so
  // the attributes are freed on every path after a successful init.
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread{};
  if (!error) error = pthread_create(&thread, &attributes, run_work, &state);
  pthread_attr_destroy(&attributes);
  if (error) return ThreadNotStarted{os_error(error)};

  pthread_join(thread, nullptr);
  if (state.panicked) return ThreadPanicked{};
  return ThreadJoined{};
}

}  // namespace qiv_lib
