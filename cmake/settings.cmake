# Outside hosts and keys are build settings, so a fork or a test build can change them
# without touching code. The defaults are the shipped values.
set(QIV_FONTS_STYLESHEET_ORIGIN "https://fonts.googleapis.com" CACHE STRING "Origin of the web-font stylesheet service")
set(QIV_FONTS_FILES_ORIGIN "https://fonts.gstatic.com" CACHE STRING "Origin of the web-font file service")
