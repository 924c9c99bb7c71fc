#pragma once
// A blocking error dialog with no owner window and one OK button.

#include <optional>
#include <string>
#include <vector>

namespace qiv::platform {

struct DialogLink {
  std::string text;
  std::string uri;  // opened with the system's default handler; the dialog stays open
};

struct DialogParagraph {
  std::string text;
  std::optional<DialogLink> link;  // follows the text
};

struct ErrorDialog {
  std::string title;
  std::vector<DialogParagraph> paragraphs;
};

}  // namespace qiv::platform
