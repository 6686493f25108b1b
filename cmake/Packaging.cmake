# Packaging: `make package` (cpack -G DEB in the build tree) builds an installable .deb of what
# `cmake --install` puts in place: the application with its documents, icons and desktop entry,
# and the four converter tools.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cadenzor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "CADENZOR")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Inspect Standard MIDI Files and convert them between formats 0, 1 and 2")
set(CPACK_PACKAGE_DESCRIPTION
  "CADENZOR lists MIDI files with their SMF format and converts selected files to format 0, 1 or 2, in place with a backup beside each file or song by song. The converters chansplt, trakmerg, songsplt and songpack come as command-line tools too.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "CADENZOR developers <cadenzor@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The Qt libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The offscreen and X11 platform plugins, and the opener of the help documents.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
