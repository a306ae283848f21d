# What `cmake --install BUILD --prefix P` puts under P:
#
#   lib/liborbisan.so                  the library, with the libraries it needs
#   lib/libKlConnector.so              beside it: the broker stand-in it links
#   lib/libOraDataSvc.so               and the data services it loads
#   lib/libScriptDataSvc.so
#   lib/Locale/                        the locale data, where the library looks
#                                      beside itself
#   lib/pkgconfig/orbisan.pc           -I, -L, -rpath and -lorbisan for a host,
#                                      relative to where the file lies
#   bin/orbisan-agent                  the agent, which finds the library
#                                      (RUNPATH $ORIGIN/../lib, and
#                                      ../lib/liborbisan.so by its own path),
#                                      the locale data in ../lib/Locale and
#   share/orbisan/orbisan_messages.txt its message file relative to itself
#   include/orbisan/client/cpi_*.h     the client interface's C headers, with the
#   include/orbisan/orb_api.h          records they include, laid out as they
#   include/orbisan/core/cmn/cmn_dec_rec.h   include each other
#
# The installed library finds the others relative to itself (RUNPATH
# $ORIGIN), the installed agent relative to itself too; the build tree keeps
# its own RUNPATHs (there the agent finds the library, its locale data and
# its message file beside itself). Nothing in the tree names the prefix: the
# tree works wherever it is moved (a host is built after the move, its
# RUNPATH naming the lib/ it was built against).
#
# The target orbisan_install_parts builds everything the install takes from
# the build folder, so that a build of only some targets (the demo's) can be
# installed.
set(ORBISAN_PUBLIC_RECORDS orb_api.h core/cmn/cmn_dec_rec.h)

function(orbisan_install)
  if(NOT TARGET orbisan)
    return()
  endif()
  set(libraries orbisan KlConnector OraDataSvc ScriptDataSvc)
  add_custom_target(orbisan_install_parts)
  add_dependencies(orbisan_install_parts ${libraries} orbisan_locale_data orbisan-agent)
  set_target_properties(orbisan PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(orbisan-agent PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
  install(TARGETS ${libraries} LIBRARY DESTINATION lib)
  install(TARGETS orbisan-agent RUNTIME DESTINATION bin)
  install(FILES ${CMAKE_BINARY_DIR}/orbisan_messages.txt DESTINATION share/orbisan)
  install(DIRECTORY ${ORBISAN_LOCALE_DIR}/ DESTINATION lib/Locale)
  orbisan_install_headers()
  orbisan_install_pkg_config()
endfunction()

# The headers the install puts under include/orbisan, by their paths under
# src/ (the test of the client guide reads the same list).
function(orbisan_installed_headers var)
  file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR}/src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/client/cpi_*.h)
  set(${var} ${headers} ${ORBISAN_PUBLIC_RECORDS} PARENT_SCOPE)
endfunction()

# Each header in its folder under include/orbisan, as the headers name each
# other ("client/cpi_ty.h").
function(orbisan_install_headers)
  orbisan_installed_headers(headers)
  foreach(header ${headers})
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${CMAKE_SOURCE_DIR}/src/${header} DESTINATION include/orbisan/${folder})
  endforeach()
endfunction()

# orbisan.pc finds the prefix from the folder it lies in (${pcfiledir}), so
# it is the same for every prefix and written at configure time (again when
# the connector's version, which it gives, changes).
function(orbisan_install_pkg_config)
  set(globals ${CMAKE_SOURCE_DIR}/src/connector/conn_globals.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${globals})
  file(STRINGS ${globals} line REGEX "CONN_VERSION = \"[0-9.]+\"")
  string(REGEX MATCH "[0-9.]+" ORBISAN_VERSION "${line}")
  if(NOT ORBISAN_VERSION)
    message(FATAL_ERROR "no CONN_VERSION in src/connector/conn_globals.h")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/orbisan.pc.in ${CMAKE_BINARY_DIR}/orbisan.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/orbisan.pc DESTINATION lib/pkgconfig)
endfunction()
