#include "platform/gtk/instance_guard.hpp"

#include <fcntl.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "platform/gtk/gtk_platform.hpp"

namespace qiv::platform::gtk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* lock_name = "instance.lock";
constexpr const char* socket_name = "instance.socket";
// The lock file's bytes: the instance byte is held by the profile's one process for its whole run;
// the door byte is held a moment by each start in turn, so that the holder has made its socket
// before a later start looks for it.
constexpr off_t instance_byte = 0;
constexpr off_t door_byte = 1;
// How long a later start waits for the running process to answer, or to finish ending.
constexpr std::chrono::seconds answer_bound{10};
constexpr char answered = '1';

std::string system_error(int error) { return std::strerror(error); }

// A descriptor that is closed when it goes, unless it was released.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Locks of the open file description, not of the process: one of them goes only with the
// descriptor, and never to a child, which gets none of QIV's descriptors.
// Takes (F_WRLCK) or gives back (F_UNLCK) one byte of the lock file: 0, or the error, EAGAIN when
// another process holds it and `wait` is false.
int set_lock(int file, off_t byte, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  while (fcntl(file, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    return errno == EACCES ? EAGAIN : errno;
  }
  return 0;
}

bool held_elsewhere(int file, off_t byte) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  if (fcntl(file, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// Reached through the folder's descriptor: the folder's own path may be longer than the 108 bytes
// that a socket's address holds.
sockaddr_un socket_address(int folder) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", folder, socket_name);
  return address;
}

// -1 when it cannot be made; later starts then say that they cannot reach this process.
int make_listener(int folder) {
  // Only the holder of the instance byte gets here, so a socket left there is stale: its process
  // was killed.
  unlinkat(folder, socket_name, 0);
  Descriptor listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) return -1;
  const sockaddr_un address = socket_address(folder);
  if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
  if (listen(listener.get(), SOMAXCONN) != 0) return -1;
  return listener.release();
}

bool same_user(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// The request stands for the user's start just now. Said so in the windows' user time, the window
// manager lets the present that follows take the focus, as at a start from its launcher.
void stamp_user_time() {
  if (!gdk_display_get_default()) return;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !GDK_IS_X11_WINDOW(window) || !gtk_widget_get_visible(widget)) continue;
    // The server's time comes back as a property change, which the window must hear.
    gdk_window_set_events(window,
                          static_cast<GdkEventMask>(gdk_window_get_events(window) | GDK_PROPERTY_CHANGE_MASK));
    gdk_x11_window_set_user_time(window, gdk_x11_get_server_time(window));
  }
  g_list_free(toplevels);
}

// What asking the running process came to.
enum class Asked { answered, gone, unreachable };
struct AskOutcome {
  Asked asked;
  std::string reason;
};

AskOutcome wait_for_answer(int connection, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      return {Asked::unreachable, "it did not answer within " + std::to_string(answer_bound.count()) + " s"};
    }
    pollfd wanted{connection, POLLIN, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) {
      return {Asked::unreachable, "waiting for its answer: " + system_error(errno)};
    }
    if (ready <= 0) continue;
    char answer = 0;
    const ssize_t got = read(connection, &answer, 1);
    if (got == 1 && answer == answered) return {Asked::answered, {}};
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Ended without an answer: the process is ending, or it took the request for another user's.
    return {Asked::gone, "it ended the connection without answering"};
  }
}

}  // namespace

ProfileClaim ProfileGuard::claim(const std::filesystem::path& folder_path, std::function<void()> asked,
                                 std::unique_ptr<ProfileGuard>& kept) {
  const std::string lock_path = (folder_path / lock_name).string();
  const std::string socket_path = (folder_path / socket_name).string();
  Descriptor folder(open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return ProfileUnguarded{"cannot open " + folder_path.string() + ": " + system_error(errno)};
  Descriptor lock(openat(folder.get(), lock_name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return ProfileUnguarded{"cannot open " + lock_path + ": " + system_error(errno)};

  const auto deadline = Clock::now() + answer_bound;
  for (;;) {
    if (int error = set_lock(lock.get(), door_byte, F_WRLCK, true)) {
      return ProfileUnguarded{"cannot lock " + lock_path + ": " + system_error(error)};
    }
    const int taken = set_lock(lock.get(), instance_byte, F_WRLCK, false);
    if (taken == 0) {
      const int listener = make_listener(folder.get());
      set_lock(lock.get(), door_byte, F_UNLCK, false);
      kept = std::make_unique<ProfileGuard>(folder.release(), lock.release(), listener, std::move(asked));
      return ProfileClaimed{};
    }
    if (taken != EAGAIN) return ProfileUnguarded{"cannot lock " + lock_path + ": " + system_error(taken)};

    // Past the door the holder's socket stands, if it could be made.
    AskOutcome outcome{Asked::gone, {}};
    Descriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const sockaddr_un address = socket_address(folder.get());
    if (!connection) {
      outcome = {Asked::unreachable, "cannot make a socket: " + system_error(errno)};
    } else if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      outcome = {Asked::gone, "cannot connect to " + socket_path + ": " + system_error(errno)};
    } else if (!same_user(connection.get())) {
      outcome = {Asked::unreachable, socket_path + " is another user's"};
    }
    set_lock(lock.get(), door_byte, F_UNLCK, false);
    if (connection && outcome.reason.empty()) outcome = wait_for_answer(connection.get(), deadline);
    if (outcome.asked == Asked::answered) return ProfileHandedOver{};
    if (outcome.asked == Asked::unreachable) return ProfileUnreachable{outcome.reason};

    // Nobody answers there: the holder may be ending. Once it has let go, start again.
    while (held_elsewhere(lock.get(), instance_byte)) {
      if (Clock::now() >= deadline) return ProfileUnreachable{outcome.reason};
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

ProfileGuard::ProfileGuard(int folder, int lock, int listener, std::function<void()> asked)
    : folder_(folder), lock_(lock), listener_(listener), asked_(std::move(asked)) {
  if (listener_ >= 0) source_ = g_unix_fd_add(listener_, G_IO_IN, on_request, this);
}

ProfileGuard::~ProfileGuard() {
  if (source_) g_source_remove(source_);
  if (listener_ >= 0) {
    // Still holding the claim, so the socket removed is this process's own.
    unlinkat(folder_, socket_name, 0);
    close(listener_);
  }
  close(lock_);
  close(folder_);
}

gboolean ProfileGuard::on_request(gint listener, GIOCondition, gpointer self) {
  auto* guard = static_cast<ProfileGuard*>(self);
  for (;;) {
    Descriptor connection(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!connection) {
      if (errno == EINTR) continue;
      break;  // every waiting request taken
    }
    // Only the same user may ask; another's request is closed unanswered.
    if (!same_user(connection.get())) continue;
    stamp_user_time();
    guard->asked_();
    send(connection.get(), &answered, 1, MSG_NOSIGNAL);
  }
  return G_SOURCE_CONTINUE;
}

ProfileClaim GtkPlatform::claim_profile(const std::filesystem::path& profile_folder,
                                        std::function<void()> asked) {
  return ProfileGuard::claim(profile_folder, std::move(asked), profile_guard_);
}

}  // namespace qiv::platform::gtk
