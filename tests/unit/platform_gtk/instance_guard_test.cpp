// The profile's claim on Linux, between claims of one process (the lock belongs to the open file,
// so two claims conflict as two processes' would): a later claim hands over to the holder, which
// hears it from its event loop; what a killed holder leaves does not stand in the way, and a
// holder that ends lets go.

#include "platform/gtk/instance_guard.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "tests/unit/framework/temporary_folder.hpp"

namespace qiv::platform::gtk {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A later claim, made on a thread of its own while this one runs the event loop, as the holder's
// main thread would.
ProfileClaim claim_from_another_start(const fs::path& folder) {
  std::atomic<bool> done = false;
  ProfileClaim claim;
  std::unique_ptr<ProfileGuard> never_kept;
  std::thread start([&] {
    claim = ProfileGuard::claim(folder, [] { ADD_FAILURE() << "a start that hands over is asked"; }, never_kept);
    done = true;
    g_main_context_wakeup(nullptr);
  });
  while (!done) g_main_context_iteration(nullptr, TRUE);
  start.join();
  EXPECT_EQ(never_kept, nullptr);
  return claim;
}

// A profile folder deeper than a socket's address can hold (108 bytes).
fs::path deep_profile(const testing::TemporaryFolder& work) {
  fs::path folder = work.path() / std::string(80, 'h') / ".local/share" / "com.quillbarrow.qiv";
  fs::create_directories(folder);
  return folder;
}

TEST(ProfileGuard, ALaterClaimHandsOverToTheHolderWhichIsAskedEachTime) {
  testing::TemporaryFolder work;
  const fs::path folder = deep_profile(work);
  ASSERT_GT(folder.string().size(), sizeof(sockaddr_un{}.sun_path));
  int asked = 0;
  std::unique_ptr<ProfileGuard> held;
  ASSERT_TRUE(std::holds_alternative<ProfileClaimed>(ProfileGuard::claim(folder, [&] { ++asked; }, held)));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(asked, 0);

  EXPECT_TRUE(std::holds_alternative<ProfileHandedOver>(claim_from_another_start(folder)));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(std::holds_alternative<ProfileHandedOver>(claim_from_another_start(folder)));
  EXPECT_EQ(asked, 2);
  // Nothing in the profile but the claim's own two files.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"instance.lock", "instance.socket"}));

  // The holder lets go as it ends: its socket goes, and the next claim is the profile's.
  held.reset();
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"instance.lock"}));
  std::unique_ptr<ProfileGuard> next;
  EXPECT_TRUE(std::holds_alternative<ProfileClaimed>(ProfileGuard::claim(folder, [] {}, next)));
}

// A holder killed with SIGKILL leaves its lock file and a socket that nobody listens on.
TEST(ProfileGuard, WhatAKilledHolderLeftDoesNotStandInTheWay) {
  testing::TemporaryFolder work;
  const fs::path folder = work.path();
  std::ofstream(folder / "instance.lock") << "";
  {
    const int left = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (folder / "instance.socket").c_str());
    ASSERT_EQ(bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(left, 1), 0);
    close(left);
  }
  ASSERT_TRUE(fs::is_socket(folder / "instance.socket"));

  int asked = 0;
  std::unique_ptr<ProfileGuard> held;
  ASSERT_TRUE(std::holds_alternative<ProfileClaimed>(ProfileGuard::claim(folder, [&] { ++asked; }, held)));
  EXPECT_TRUE(std::holds_alternative<ProfileHandedOver>(claim_from_another_start(folder)));
  EXPECT_EQ(asked, 1);
}

TEST(ProfileGuard, TwoProfilesAreClaimedEachForItself) {
  testing::TemporaryFolder one, other;
  std::unique_ptr<ProfileGuard> first, second;
  EXPECT_TRUE(std::holds_alternative<ProfileClaimed>(ProfileGuard::claim(one.path(), [] {}, first)));
  EXPECT_TRUE(std::holds_alternative<ProfileClaimed>(ProfileGuard::claim(other.path(), [] {}, second)));
}

TEST(ProfileGuard, AFolderWithoutRoomForTheClaimIsNamedAsUnguarded) {
  testing::TemporaryFolder work;
  const fs::path missing = work.path() / "gone";
  std::unique_ptr<ProfileGuard> held;
  auto claim = ProfileGuard::claim(missing, [] {}, held);
  ASSERT_TRUE(std::holds_alternative<ProfileUnguarded>(claim));
  EXPECT_EQ(std::get<ProfileUnguarded>(claim).reason, "cannot open " + missing.string() + ": No such file or directory");

  // The lock file's place taken by a link: not followed.
  fs::create_symlink(work.path() / "elsewhere", work.path() / "instance.lock");
  claim = ProfileGuard::claim(work.path(), [] {}, held);
  ASSERT_TRUE(std::holds_alternative<ProfileUnguarded>(claim));
  EXPECT_EQ(std::get<ProfileUnguarded>(claim).reason,
            "cannot open " + (work.path() / "instance.lock").string() + ": Too many levels of symbolic links");
  EXPECT_FALSE(fs::exists(work.path() / "elsewhere"));
  EXPECT_EQ(held, nullptr);
}

}  // namespace
}  // namespace qiv::platform::gtk
