# The hardening flags of Debian's package builds, from dpkg-buildflags (hardening=+all): fortified
# functions, the stack protector, format checks, a read-only relocation table bound at start-up.
# `make package` builds with them; optimisation and debug information stay the build type's, and the
# source path is kept, for the debugger. Sanitizer, fuzzer and unoptimised builds go without
# (fortification needs optimising, and the sanitizers check more themselves).
option(CADENZOR_HARDENING "Compile and link with Debian's hardening flags" OFF)
find_program(CADENZOR_DPKG_BUILDFLAGS dpkg-buildflags)
if(CADENZOR_HARDENING AND CADENZOR_DPKG_BUILDFLAGS AND NOT CADENZOR_SANITIZE AND NOT CADENZOR_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${CADENZOR_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
