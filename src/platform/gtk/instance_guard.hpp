#pragma once
// One QIV per profile on Linux. A lock on a file in the profile folder marks the process that runs
// on it; the kernel lets go of it when that process ends, however it ends, so nothing stale can
// block a later start. A Unix socket beside it takes a later start's request to present the window.

#include <glib.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/platform.hpp"

namespace qiv::platform::gtk {

class ProfileGuard {
 public:
  // Claims the folder for this process, keeping the claim in `kept`, or asks the process that
  // holds it to present its window.
  static ProfileClaim claim(const std::filesystem::path& folder, std::function<void()> asked,
                            std::unique_ptr<ProfileGuard>& kept);

  ProfileGuard(int folder, int lock, int listener, std::function<void()> asked);
  ProfileGuard(const ProfileGuard&) = delete;
  ProfileGuard& operator=(const ProfileGuard&) = delete;
  ~ProfileGuard();

 private:
  static gboolean on_request(gint listener, GIOCondition, gpointer self);

  int folder_;
  int lock_;
  int listener_;  // -1 when the socket could not be made: later starts are told they cannot reach us
  guint source_ = 0;
  std::function<void()> asked_;
};

}  // namespace qiv::platform::gtk
