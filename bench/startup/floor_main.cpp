// The floor of the start-up benchmark: the least a WebKitGTK program does to show the packed
// page: one window, one web view on the default context, the page's files decoded from the
// packed table and answered on the qiv scheme, with the probe. No profile folder, no policy
// header, no components. Its web view keeps WebKitGTK's defaults, as QIV's does, so that the two
// differ only by the shell's own work.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "context/asset_provider.hpp"
#include "context/packed_asset_table.hpp"
#include "platform/gtk/scheme_translation.hpp"
#include "startup_probe.hpp"

namespace {

using namespace qiv;

const context::AssetProvider assets(context::packed_asset_table());

platform::ResourceResponse serve(const platform::ResourceRequest& request) {
  std::string path = request.url.substr(std::string_view("qiv://localhost").size());
  if (path == "/") path = "/index.html";
  const auto dot = path.rfind('.');
  const std::string ending = dot == std::string::npos ? "" : path.substr(dot + 1);
  const char* type = ending == "js" ? "text/javascript" : ending == "css" ? "text/css" : "text/html";
  auto bytes = assets.get(path);
  if (!bytes) return {404, "Not Found", {}, {}};
  return {200, "OK", {{"Content-Type", type}}, std::move(*bytes)};
}

const platform::ResourceHandler handler = probe::with_probe(serve, bench::startup_probe());

void answer(WebKitURISchemeRequest* request, gpointer) {
  platform::gtk::finish_request(request, handler(platform::gtk::translate_request(request)));
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "qiv", answer, nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "QIV floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 700);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "qiv://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
