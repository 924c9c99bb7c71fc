/*
 * Checks that qiv_lib::run_inner turns an asset table into a complete ApplicationContext:
 * configuration, package identity, default window icon, permission authority and an asset provider
 * over the given table. An empty table is enough for everything except the asset check. The last
 * test checks that the built context keeps its parts through a move.
 */
#include "context/context_builder.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace qiv::context {
namespace {

TEST(ContextBuilder, BuildsTheWholeContextFromAnEmptyAssetTable) {
  const ApplicationContext context = qiv_lib::run_inner(AssetTable{});

  // The configuration's members are checked one by one in the configuration's own tests.
  ASSERT_EQ(context.config.app.windows.size(), 1u);
  EXPECT_EQ(context.config.app.windows.front().label, "main");
  EXPECT_EQ(context.config.identifier, "com.quillbarrow.qiv");
  EXPECT_EQ(context.config.app.security.csp, make_application_config().app.security.csp);

  // 32 by 32 pixels at four bytes each is 4096, the same icon the window-icon tests compare pixel
  // by pixel.
  EXPECT_EQ(context.default_window_icon.rgba.size(), 4096u);
  EXPECT_TRUE(context.assets.iterate().empty());
  // These are the same 97 allowed commands and 347 catalogue permissions that the permission tests
  // break down in detail.
  EXPECT_EQ(context.authority.table().allowed_commands.size(), 97u);
  EXPECT_EQ(context.authority.catalogue().permission_count(), 347u);
}

TEST(ContextBuilder, PackageIdentity) {
  const PackageIdentity identity = qiv_lib::run_inner(AssetTable{}).package_info;
  EXPECT_EQ(identity.name, "QIV");
  EXPECT_EQ(identity.version, (SemanticVersion{0, 1, 0, "", ""}));
  EXPECT_EQ(identity.version.pre_release, "");
  // With an empty pre-release, the text is the three numbers alone.
  EXPECT_EQ(identity.version.to_string(), "0.1.0");
  EXPECT_EQ(identity.authors, "");
  EXPECT_EQ(identity.description, "A daily consistency tracker");
  EXPECT_EQ(identity.package_name, "qiv");
}

TEST(ContextBuilder, BoxesTheGivenTableAsTheAssetProvider) {
  // Static storage keeps the bytes alive for as long as any context that points at them.
  static constexpr std::uint8_t stream[] = {1, 2, 3};
  static constexpr AssetEntry files[] = {{"/index.html", stream}};
  const ApplicationContext context = qiv_lib::run_inner(AssetTable{files, {}, {}});
  ASSERT_EQ(context.assets.iterate().size(), 1u);
  EXPECT_EQ(context.assets.iterate().front().key, "/index.html");
  EXPECT_EQ(context.assets.iterate().front().bytes.data(), stream);  // borrowed, not copied
}

TEST(ContextBuilder, TheContextMovesWhole) {
  static_assert(std::is_move_constructible_v<ApplicationContext>);
  ApplicationContext built = qiv_lib::run_inner(AssetTable{});
  const ApplicationContext moved = std::move(built);
  // After the move, the new context still answers from its permission table and its plugin
  // configuration.
  EXPECT_EQ(moved.authority.table().global_scopes.count("opener"), 1u);
  EXPECT_EQ(moved.config.plugins.count("updater"), 1u);
}

}  // namespace
}  // namespace qiv::context
