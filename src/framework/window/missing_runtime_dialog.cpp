/*
 * Words the report of a missing web-view runtime from the runtime's description, both as a
 * three-paragraph dialog and as a one-line error.
 */
#include "framework/window/missing_runtime_dialog.hpp"

namespace qiv::framework {

platform::ErrorDialog missing_runtime_dialog(const platform::RuntimeDescription& runtime) {
  platform::DialogParagraph obtain{"Make sure it is installed or " + runtime.obtain_text, std::nullopt};
  // The optional address fills both fields of the link; without one the paragraph stays plain
  // text.
  if (runtime.obtain_link) obtain.link = platform::DialogLink{*runtime.obtain_link, *runtime.obtain_link};
  return platform::ErrorDialog{
      "Error",
      {
          {"Could not find the " + runtime.name + " Runtime.", std::nullopt},
          obtain,
          {"You may have it installed on another user account, but it is not available for this one.",
           std::nullopt},
      }};
}

std::string missing_runtime_error(const platform::RuntimeDescription& runtime) {
  return "the " + runtime.name + " runtime is not installed";
}

}  // namespace qiv::framework
