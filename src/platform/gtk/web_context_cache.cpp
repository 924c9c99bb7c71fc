#include "platform/gtk/web_context_cache.hpp"

#include "platform/gtk/scheme_translation.hpp"

namespace qiv::platform::gtk {
namespace {

void answer_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& handler = *static_cast<const ResourceHandler*>(user_data);
  finish_request(request, handler(translate_request(request)));
}

}  // namespace

WebKitWebContext* WebContextCache::context_for(const WebViewOptions& options) {
  // An incognito view keeps nothing, so it never shares a persistent profile.
  std::optional<std::filesystem::path> key =
      options.incognito ? std::nullopt : options.profile_folder;
  auto [it, inserted] = contexts_.try_emplace(key);
  if (inserted) it->second.context = GObjectPtr<WebKitWebContext>(make_context(options));
  register_schemes(it->second, options);
  return it->second.context.get();
}

WebKitWebContext* WebContextCache::make_context(const WebViewOptions& options) {
  WebKitWebsiteDataManager* data = nullptr;
  if (options.incognito) {
    data = webkit_website_data_manager_new_ephemeral();
  } else if (options.profile_folder) {
    const std::string folder = options.profile_folder->string();
    data = webkit_website_data_manager_new("base-data-directory", folder.c_str(),
                                           "base-cache-directory", folder.c_str(), nullptr);
  }
  WebKitWebContext* context =
      data ? webkit_web_context_new_with_website_data_manager(data) : webkit_web_context_new();
  if (data) g_object_unref(data);
  // The cache model stays the default: the document-viewer models saved no memory for a page
  // served from memory, and would stop keeping the web fonts in the disk cache.
  if (!options.language.empty()) {
    const char* languages[] = {options.language.c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
  }
  return context;
}

void WebContextCache::register_schemes(Entry& entry, const WebViewOptions& options) {
  for (const CustomScheme& scheme : options.schemes) {
    // A context takes one handler per scheme, for good.
    if (!entry.schemes.insert(scheme.name).second) continue;
    ResourceHandler& handler = entry.handlers[scheme.name] = scheme.handler;
    // Not registered as local, which would hide the response headers from the page; a custom
    // scheme is a secure context as it is.
    webkit_web_context_register_uri_scheme(entry.context.get(), scheme.name.c_str(),
                                           answer_scheme_request, &handler, nullptr);
  }
}

}  // namespace qiv::platform::gtk
