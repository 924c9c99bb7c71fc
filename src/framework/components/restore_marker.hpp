#pragma once
// Held for the whole of a restore. Notifications only look whether it is free and never wait,
// so a move or resize reported while a restore runs (on this thread or another) is dropped.

#include <condition_variable>
#include <mutex>

namespace qiv::framework {

class RestoreMarker {
 public:
  void take() {
    std::unique_lock lock(mutex_);
    free_again_.wait(lock, [this] { return !held_; });
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    free_again_.notify_one();
  }
  // Takes and gives back at once: false while a restore is in progress.
  bool free() {
    std::lock_guard lock(mutex_);
    return !held_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable free_again_;
  bool held_ = false;
};

}  // namespace qiv::framework
