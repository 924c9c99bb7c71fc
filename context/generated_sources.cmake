# The context's generated sources: the build settings header and the default window icon.
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(qiv_context PUBLIC nlohmann_json::nlohmann_json)

# Outside origins must be bare https origins: the policy and the update endpoint are built from them.
foreach(origin IN ITEMS QIV_FONTS_STYLESHEET_ORIGIN QIV_FONTS_FILES_ORIGIN QIV_RELEASE_ORIGIN)
  if(NOT "${${origin}}" MATCHES "^https://[A-Za-z0-9.-]+$")
    message(FATAL_ERROR "${origin} must be an https origin with no port, path or trailing slash, not \"${${origin}}\"")
  endif()
endforeach()
# A minisign public key's text form (comment line, key line) is 113 bytes: 152 characters of Base64.
string(LENGTH "${QIV_UPDATE_PUBKEY}" pubkey_length)
if(NOT pubkey_length EQUAL 152 OR NOT "${QIV_UPDATE_PUBKEY}" MATCHES "^[A-Za-z0-9+/]+=*$")
  message(FATAL_ERROR "QIV_UPDATE_PUBKEY must be a minisign public key file in one line of Base64 (152 characters)")
endif()

set(generated "${CMAKE_CURRENT_BINARY_DIR}/generated")
configure_file(build_settings.hpp.in "${generated}/context/build_settings.hpp" @ONLY)
target_include_directories(qiv_context PUBLIC "${generated}")

# The window icon is decoded from the committed PNG at build time, so it cannot drift from it.
set(icon_png "${PROJECT_SOURCE_DIR}/icons/32x32.png")
set(icon_source "${generated}/default_window_icon.cpp")
add_custom_command(
  OUTPUT "${icon_source}"
  COMMAND qiv_window_icon_source "${icon_png}" "${icon_source}"
  DEPENDS qiv_window_icon_source "${icon_png}"
  COMMENT "Decoding the default window icon from icons/32x32.png"
  VERBATIM)
target_sources(qiv_context PRIVATE "${icon_source}")
