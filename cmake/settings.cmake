# Outside hosts and keys are build settings, so a fork or a test build can change them
# without touching code. The defaults are the shipped values.
set(QIV_FONTS_STYLESHEET_ORIGIN "https://fonts.googleapis.com" CACHE STRING "Origin of the web-font stylesheet service")
set(QIV_FONTS_FILES_ORIGIN "https://fonts.gstatic.com" CACHE STRING "Origin of the web-font file service")
set(QIV_RELEASE_ORIGIN "https://git.quillbarrow.com" CACHE STRING "Origin of the release-hosting site that serves the update manifest")
set(QIV_UPDATE_PUBKEY "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMzlEQTMxRkZBNEU1NzYyOQpSV1FwZHVXay96SGFPZTVzanVBL0tKY2FjMXRicGxPZXNRa1VpRzBHeFpOS0RPbWs1ejlrZTVRTgo=" CACHE STRING "Minisign public key of update files, its text form in one line of Base64")
