# A library is compiled a few files of one folder at a time as one unit
# (CMake's unity build in its GROUP mode): the files of a folder include
# mostly the same headers, which one unit parses once for all of them. The
# subsystem libraries and the test helper libraries are grouped alike. What
# it saves, measured: cmake/README.md.
#
# cmake/orbisan_unity_names.py forms the groups when cmake runs: two files
# never share a unit when one defines a file-local name (static, in an
# unnamed namespace, a namespace-scope constant, an alias, a
# using-declaration) that the other's code names, where the name would
# clash or, with other parameters, change what a call means without a word;
# a file that defines a macro, holds a pragma, a using-directive or an
# extern declaration at namespace scope, or includes a header without an
# include guard, is compiled alone. A file keeps its unit (a hash of its
# name) unless a clash moves it. The same script checks the groups again
# before each build of the library, so that a name added to a file later
# stops the build (naming both files) until cmake is run again.
# cmake/orbisan_files_alone.py (run by .ci/test) parses each file alone.
set(ORBISAN_PRODUCT_BATCH 8 CACHE STRING "Library files compiled together as one unit (1: each file alone)")
set(ORBISAN_HELPER_BATCH 8 CACHE STRING "Test helper files compiled together as one unit (1: each file alone)")
# Files compiled alone whatever their names: a test program takes other files
# of the library from its archive without what these call (the client's
# tests link an adapter double, which has none of the adapter's calls that
# cpi_obj_take.cpp makes).
set(ORBISAN_PRODUCT_ALONE ${CMAKE_SOURCE_DIR}/src/client/cpi/cpi_obj_take.cpp)

# Groups the sources of `target` by folder, about `size` files a unit (a
# folder of n files gets ceil(n / size) units; one takes up to half as many
# again when a clash sends files elsewhere), and checks the groups before
# each build of it.
function(orbisan_grouped_unity target size)
  get_target_property(files ${target} SOURCES)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(script ${CMAKE_SOURCE_DIR}/cmake/orbisan_unity_names.py)
  set(groups ${CMAKE_BINARY_DIR}/unity_groups/${target}.cmake)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/unity_groups)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${script} group ${size} ${groups} ${files}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not group the files of ${target} for its unity build")
  endif()
  include(${groups})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(stamp ${CMAKE_BINARY_DIR}/unity_groups/${target}.checked)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${Python3_EXECUTABLE} ${script} check ${stamp} ${groups}
                     DEPENDS ${files} ${groups} ${script}
                     COMMENT "Checking the unity groups of ${target}"
                     VERBATIM)
  add_custom_target(${target}_unity_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_unity_check)
endfunction()

function(orbisan_product_unity target)
  if(ORBISAN_PRODUCT_BATCH LESS_EQUAL 1)
    return()
  endif()
  orbisan_grouped_unity(${target} ${ORBISAN_PRODUCT_BATCH})
  get_target_property(files ${target} SOURCES)
  foreach(file ${ORBISAN_PRODUCT_ALONE})
    if(file IN_LIST files)
      set_source_files_properties(${file} PROPERTIES UNITY_GROUP "" SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# A test helper library: its files are grouped as a subsystem's are.
function(orbisan_helper_unity target)
  if(ORBISAN_HELPER_BATCH GREATER 1)
    orbisan_grouped_unity(${target} ${ORBISAN_HELPER_BATCH})
  endif()
endfunction()

# The grouping script's test (tests/lib/unity_groups_test.py): each form of
# file-local name keeps two files apart, the check refuses a unit holding
# them, and a name added to a file moves that file at most.
function(orbisan_unity_groups_test)
  add_test(NAME UnityGroups.FileLocalNamesKeepFilesApart
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lib/unity_groups_test.py
                   ${CMAKE_SOURCE_DIR}/cmake/orbisan_unity_names.py)
endfunction()

# The check that each file of a unit compiles alone (cmake/orbisan_files_alone.py),
# on units of two files: a test unit's first file that leans on the second's
# include is named, as is a library unit's second file leaning on the first's.
function(orbisan_files_alone_test)
  add_test(NAME UnityGroups.AFileLeaningOnAUnitMateIsNamed
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/orbisan_files_alone.py self-test
                   ${CMAKE_CXX_COMPILER} ${CMAKE_COMMAND})
endfunction()
