#include "framework/open_window.hpp"

namespace qiv::framework {

void OpenWindow::close_requested() {
  // A second request while the page finishes changes nothing.
  if (closing_ || !open_) return;
  closing_ = true;
  events_.window_event(*this, WindowCloseRequested{});
  if (!web_view) return close_now();
  // The bound first: a page that finishes at once closes the window inside close_page.
  finish_bound_ = platform_.start_timer(page_finish_bound, [this] {
    // A page that has not answered may never do so, and its process would outlive the program.
    web_view->end_page();
    close_now();
  });
  web_view->close_page([this] { close_now(); });
}

void OpenWindow::close_now() {
  if (!open_) return;
  finish_bound_.reset();
  if (window) window->close();
}

}  // namespace qiv::framework
