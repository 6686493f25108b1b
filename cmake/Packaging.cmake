# Packaging: `make package` (cpack -G DEB in the build tree) builds an installable .deb of what
# `cmake --install` puts in place: the application with its documents, icons, desktop entry and
# metainfo, the four converter tools, the manual pages, and the Debian copyright and changelog.
include(GNUInstallDirs)
set(CADENZOR_MAINTAINER "The CADENZOR developers <cadenzor@users.noreply.github.com>"
  CACHE STRING "The package's maintainer: a name and a mail address")

# The Debian documentation of the package, the changelog compressed as policy asks.
set(cadenzor_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/cadenzor)
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/packaging/changelog -DOUTPUT=${changelog_gz}
          -P ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
  COMMENT "Compressing the changelog")
add_custom_target(cadenzor_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog_gz} DESTINATION ${cadenzor_docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cadenzor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The CADENZOR developers")
set(CPACK_PACKAGE_CONTACT "${CADENZOR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "inspect MIDI files and convert them between formats 0, 1 and 2")
# After the summary, one paragraph in lines of at most 80 characters; CPack indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "CADENZOR lists Standard MIDI Files with their SMF format and converts the
selected files to format 0, 1 or 2: in place with a backup beside each file,
or song by song into new files. The converters chansplt, trakmerg, songsplt
and songpack come as command-line tools too.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CADENZOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/cadenzor/cadenzor")
# The Qt libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugins; xdg-open opens the help documents where a program for them is installed,
# and the help window shows them where not.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Directories owned by the package are created with the usual modes.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
