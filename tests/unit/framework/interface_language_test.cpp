// The interface language the web view reports, from the locale variables.

#include "framework/window/interface_language.hpp"

#include <gtest/gtest.h>

#include <map>

namespace qiv::framework {
namespace {

struct LanguageCase {
  std::map<std::string, std::string> environment;
  std::string expected;
};

TEST(InterfaceLanguage, FollowsTheLocaleVariablesAsTheCLibraryReadsThem) {
  const LanguageCase cases[] = {
      // Which variable decides.
      {{}, "en-US"},
      {{{"LANG", "fr_FR.UTF-8"}}, "fr-FR"},
      {{{"LC_MESSAGES", "it_IT.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, "it-IT"},
      {{{"LC_ALL", "pt_BR.UTF-8"}, {"LC_MESSAGES", "it_IT.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, "pt-BR"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "fr_FR.UTF-8"}}, "fr-FR"},  // empty is unset
      {{{"LC_CTYPE", "ja_JP.UTF-8"}, {"LANGUAGE", "sv"}}, "en-US"},             // not interface language
      // The conversion.
      {{{"LANG", "de_DE.UTF-8@euro"}}, "de-DE"},
      {{{"LANG", "ca_ES@valencia"}}, "ca-ES"},
      {{{"LANG", "en_GB"}}, "en-GB"},
      {{{"LANG", "nl"}}, "nl"},
      {{{"LANG", "ast_ES.UTF-8"}}, "ast-ES"},
      {{{"LANG", "es_419.UTF-8"}}, "es-419"},
      {{{"LANG", "EN_us.utf8"}}, "en-US"},
      {{{"LANG", "de-AT"}}, "de-AT"},
      // The C library's own locales.
      {{{"LANG", "C"}}, "en-US"},
      {{{"LANG", "POSIX"}}, "en-US"},
      {{{"LANG", "C.UTF-8"}}, "en-US"},
      {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "en-US"},  // the deciding variable says C
      // Values that name no language: the C library falls back to its own locale, and so do we.
      {{{"LANG", "/usr/lib/locale/de_DE"}}, "en-US"},
      {{{"LANG", "d"}}, "en-US"},
      {{{"LANG", "de_DEU"}}, "en-US"},
      {{{"LANG", "de_DE_x"}}, "en-US"},
      {{{"LANG", "12_DE"}}, "en-US"},
      {{{"LANG", "de_"}}, "en-US"},
      {{{"LC_ALL", "xx yy"}, {"LANG", "de_DE.UTF-8"}}, "en-US"},
  };
  for (const LanguageCase& c : cases) {
    const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
      auto found = c.environment.find(std::string(name));
      if (found == c.environment.end()) return std::nullopt;
      return found->second;
    };
    std::string shown;
    for (const auto& [name, value] : c.environment) shown += name + "=" + value + " ";
    EXPECT_EQ(interface_language(lookup), c.expected) << "with " << shown;
  }
}

}  // namespace
}  // namespace qiv::framework
