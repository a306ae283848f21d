# The optimised build's level, proved before it is used. GCC 12 at -O3 in
# C++20 copies a text longer than fifteen bytes into a string's inline
# buffer when three strings are assigned in turn, writing past the object
# (an event's key overwrote its caller's frame). The probe in cmake/probe/
# is that shape, built and run at the level asked for: a compiler that
# fails it builds at -O2, and one that fails that too stops the configure.
function(orbisan_opt_probe level out_ok)
  string(REPLACE "-" "" tag "${level}")
  try_run(ORBISAN_OPT_PROBE_RUN_${tag} ORBISAN_OPT_PROBE_BUILT_${tag} ${CMAKE_BINARY_DIR}/opt_probe_${tag}
          SOURCES ${CMAKE_SOURCE_DIR}/cmake/probe/str_assign_main.cpp
                  ${CMAKE_SOURCE_DIR}/cmake/probe/str_assign_fill.cpp
          COMPILE_DEFINITIONS ${level}
          CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON
          COMPILE_OUTPUT_VARIABLE compile_output)
  if(NOT ORBISAN_OPT_PROBE_BUILT_${tag})
    message(FATAL_ERROR "The string probe does not compile at ${level}:\n${compile_output}")
  endif()
  if(ORBISAN_OPT_PROBE_RUN_${tag} EQUAL 0)
    set(${out_ok} TRUE PARENT_SCOPE)
  else()
    set(${out_ok} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  string(REGEX MATCH "-O[0-9s]" level "${CMAKE_CXX_FLAGS_${config}}")
  if(level)
    orbisan_opt_probe(${level} level_ok)
    if(NOT level_ok)
      orbisan_opt_probe(-O2 o2_ok)
      if(NOT o2_ok)
        message(FATAL_ERROR "The C++ compiler miscompiles string assignment at ${level} and at -O2 "
                            "(cmake/probe/str_assign_main.cpp): use another compiler")
      endif()
      message(STATUS "The C++ compiler miscompiles string assignment at ${level}: building at -O2")
      string(REPLACE "${level}" "-O2" flags "${CMAKE_CXX_FLAGS_${config}}")
      set(CMAKE_CXX_FLAGS_${config} "${flags}")
    endif()
  endif()
endif()
