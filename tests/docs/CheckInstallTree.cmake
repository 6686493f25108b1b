# Installs the build into a fresh folder and checks what a package of it holds: the programs, the
# help documents with their pages in share/cadenzor, the manual pages, the Debian copyright and
# changelog, and a desktop entry with its metainfo that appstreamcli accepts as a pair.
# Run as: cmake -DBUILD_DIR=... -DWORK_DIR=... -DAPP_ID=... -DAPPSTREAMCLI=... -P CheckInstallTree.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/usr")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "cmake --install: ${errors}")
endif()

set(expected
  bin/cadenzor bin/chansplt bin/trakmerg bin/songsplt bin/songpack bin/cadenzor-cli
  share/cadenzor/cadenzor.doc share/cadenzor/cadenzor.html share/cadenzor/format.doc share/cadenzor/format.html
  share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml
  share/icons/hicolor/256x256/apps/cadenzor.png
  share/doc/cadenzor/copyright share/doc/cadenzor/changelog.gz)
foreach(program cadenzor chansplt trakmerg songsplt songpack)
  list(APPEND expected share/man/man1/${program}.1.gz)
endforeach()
list(APPEND expected share/man/man1/cadenzor-cli-convert.1.gz)
set(problems "")
foreach(file ${expected})
  if(NOT EXISTS "${prefix}/${file}")
    string(APPEND problems "  missing: ${file}\n")
  endif()
endforeach()

# The desktop entry that the metainfo launches is there, and both validate together.
execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net "${WORK_DIR}"
  RESULT_VARIABLE invalid OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(invalid)
  string(APPEND problems "  appstreamcli validate-tree:\n${report}\n")
endif()

# The metainfo launches the desktop entry of the same id.
file(READ "${prefix}/share/metainfo/${APP_ID}.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
  string(APPEND problems "  the metainfo does not launch ${APP_ID}.desktop\n")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
if(problems)
  message(FATAL_ERROR "install tree:\n${problems}")
endif()
