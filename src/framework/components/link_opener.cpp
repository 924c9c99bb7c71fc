/*
 * The opener component handles three page commands. "open_url" needs a text url and takes an
 * optional text "with"; it must pass the configured scope, then goes to the platform's default
 * handler. "reveal_item_in_dir" needs an absolute path that exists, and "open_path" is always
 * refused. The platform's completion is turned into the command's answer by `answering`.
 */
#include "framework/components/link_opener.hpp"

#include <filesystem>
#include <system_error>

#include "framework/components/link_intercept_script.hpp"
#include "framework/components/url_scope.hpp"

namespace qiv::framework {
namespace {

// The handler's answer: nothing when it started, its failure as the command's.
platform::Platform::HandlerDone answering(CommandReply reply) {
  // Success answers with JSON null; a platform error answers with its message as the failure text.
  return [reply = std::move(reply)](std::optional<platform::Error> failure) {
    if (failure) return reply(CommandFailure{failure->message});
    reply(nlohmann::json());
  };
}

// A text argument; none when it is absent or null, an error when it has another type.
std::optional<CommandFailure> text_argument(const nlohmann::json& arguments, const char* name, bool required,
                                            std::optional<std::string>& value) {
  // A string member sets `value`. An optional argument that is absent, null, or inside non-object
  // arguments leaves `value` unset with no failure. Anything else fails; {"with": 5} gives
  // "\"with\" must be text".
  const auto member = arguments.is_object() ? arguments.find(name) : arguments.end();
  if (arguments.is_object() && member != arguments.end() && member->is_string()) {
    value = member->get<std::string>();
    return std::nullopt;
  }
  if (!required && (!arguments.is_object() || member == arguments.end() || member->is_null())) return std::nullopt;
  return CommandFailure{std::string("invalid arguments: \"") + name + "\" must be text"};
}

}  // namespace

std::optional<std::string> LinkOpener::setup(const ComponentSetup& setup) {
  platform_ = &setup.platform;
  if (setup.global_scope) scope_ = *setup.global_scope;
  return std::nullopt;
}

std::vector<std::string> LinkOpener::initialisation_scripts() const {
  // The click script is added only when the option asks for page-side click handling.
  if (!options_.open_clicked_links) return {};
  return {link_intercept_script()};
}

bool LinkOpener::offers(std::string_view command) const {
  return command == "open_url" || command == "reveal_item_in_dir" || command == "open_path";
}

void LinkOpener::start_command(std::string_view command, const nlohmann::json& arguments, const CommandCaller&,
                               CommandReply reply) {
  if (command == "open_url") return open_url(arguments, std::move(reply));
  if (command == "reveal_item_in_dir") return reveal_item(arguments, std::move(reply));
  // Opening local paths is never granted; should a grant appear, it still opens nothing.
  reply(CommandFailure{"opening paths is not supported"});
}

void LinkOpener::open_url(const nlohmann::json& arguments, CommandReply reply) {
  std::optional<std::string> url;
  std::optional<std::string> program;
  // "url" is required, so once this passes `url` holds a value and the dereference below is sound.
  if (auto bad = text_argument(arguments, "url", true, url)) return reply(*bad);
  if (auto bad = text_argument(arguments, "with", false, program)) return reply(*bad);
  // A non-empty refusal from the scope check becomes the command's failure text, and nothing is
  // opened.
  if (auto refusal = check_url_scope(scope_, *url, program)) return reply(CommandFailure{*refusal});
  platform_->open_with_default_handler(*url, answering(std::move(reply)));
}

void LinkOpener::reveal_item(const nlohmann::json& arguments, CommandReply reply) {
  std::optional<std::string> path;
  if (auto bad = text_argument(arguments, "path", true, path)) return reply(*bad);
  const std::filesystem::path item(*path);
  std::error_code error;
  // The error-code overload does not throw: a relative path, a missing item or a failed existence
  // check all give the same failure.
  if (!item.is_absolute() || !std::filesystem::exists(item, error)) {
    return reply(CommandFailure{"no such file or folder: " + *path});
  }
  platform_->reveal_in_folder(item, answering(std::move(reply)));
}

}  // namespace qiv::framework
