# Precompiled headers. Most of a source's compile time goes to parsing the
# standard headers (C++20's <algorithm> alone is heavy) and, in a test unit,
# GoogleTest's: each C++ target is compiled with a precompiled header of
# those, force-included before its own text. Only headers of the standard
# library and of GoogleTest go in: never our own, so that every file still
# sees exactly what it includes (a build with ORBISAN_PCH=OFF shows a file
# that forgot an include).
#
# GCC accepts a precompiled header only in a compilation whose code model
# options match (-fPIC, -fPIE, ...), and visibility presets change what the
# headers' inline functions export: the targets fall into classes by those,
# and each class's header is compiled once, by a small target of its own,
# which the others reuse (REUSE_FROM). -Winvalid-pch (CMake adds it) turns
# a header that a compilation cannot use into a warning, and -Werror into an
# error.
#
# Measured on our build machines (sanitizer build, 4 jobs at once): a test
# unit or test helper file, which parses GoogleTest and much of the standard
# library, compiles up to a fifth faster with the header (less on a busy
# machine); a product source
# is mostly small and parses little, and loading a header of the standard
# library costs it more than it saves once several compilers run at once
# (alone, it saves a little), so the product's and the tools' targets are
# compiled with one only on request (ORBISAN_PCH_PRODUCT).
option(ORBISAN_PCH "Compile the test targets with precompiled standard and GoogleTest headers" ON)
option(ORBISAN_PCH_PRODUCT "Compile the product's and tools' targets with precompiled standard headers too" OFF)

# The standard headers most of src/ includes, and those that come in through
# them or through our headers: with fewer, the parse of the rest stays in
# each file; with more, the header grows and each file loads more of it.
set(ORBISAN_PCH_STD <algorithm> <cstdint> <string> <vector> <cstring> <cstdio> <cstdlib> <cstdarg>
    <cstddef> <cctype> <ctime> <charconv> <functional> <memory> <map> <unordered_map> <mutex>)
# Test programs and their helpers: the same, GoogleTest, and what test files
# include most beyond it.
set(ORBISAN_PCH_TEST ${ORBISAN_PCH_STD} <gtest/gtest.h> <fstream> <sstream> <set>)

# Every target of directory `dir` and of its subdirectories, in `var`.
function(_orbisan_pch_dir_targets dir var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _orbisan_pch_dir_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

# Sets `var` to TRUE when `target` links GoogleTest, directly or through
# the libraries it links (generator expressions are not followed).
function(_orbisan_pch_links_gtest target var)
  set(seen ${target})
  set(queue ${target})
  set(found FALSE)
  while(queue AND NOT found)
    list(POP_FRONT queue t)
    get_target_property(type ${t} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs ${t} LINK_LIBRARIES)
    endif()
    get_target_property(public ${t} INTERFACE_LINK_LIBRARIES)
    foreach(lib ${libs} ${public})
      if(lib MATCHES "^GTest::")
        set(found TRUE)
      elseif(NOT lib MATCHES "^\\$<" AND TARGET ${lib} AND NOT lib IN_LIST seen)
        list(APPEND seen ${lib})
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# Sets `var` to the compile options of `target` other than warnings and
# than those every target has (the top directory's).
function(_orbisan_pch_own_options target var)
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_directory_property(everyone DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  set(own)
  foreach(option ${options})
    if(NOT option MATCHES "^-W" AND NOT option MATCHES "^\\$<.*:-W[^>]*>$" AND NOT option IN_LIST everyone)
      list(APPEND own ${option})
    endif()
  endforeach()
  set(${var} ${own} PARENT_SCOPE)
endfunction()

# Sets `var` to the class of `target`'s C++ compilations as far as a
# precompiled header cares, or to "" when it compiles no C++ source.
# Sources with options of their own (e.g. a visibility) are compiled
# without the header.
function(_orbisan_pch_class target var)
  set(${var} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  if(imported OR NOT srcs)
    return()
  endif()
  set(cxx FALSE)
  foreach(src ${srcs})
    if(src MATCHES "^\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${dir}/${src})
    endif()
    if(src MATCHES "\\.(cpp|cc|cxx)$")
      set(cxx TRUE)
      get_source_file_property(own ${src} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    else()
      # A C source of a mixed target: the header is C++'s alone.
      set(own ON)
    endif()
    if(own)
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  if(NOT cxx)
    return()
  endif()
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  if(type MATCHES "SHARED|MODULE")
    set(code pic)
  elseif(NOT pic)
    set(code nopic)
  elseif(type STREQUAL "EXECUTABLE")
    set(code pie)
  else()
    set(code pic)
  endif()
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(inlines ${target} VISIBILITY_INLINES_HIDDEN)
  if(NOT visibility)
    set(visibility default)
  endif()
  if(inlines)
    set(inlines inlines_hidden)
  else()
    set(inlines inlines_default)
  endif()
  # Options other than warnings may change code generation: a target with
  # such options of its own is a class of its own.
  _orbisan_pch_own_options(${target} options)
  set(extra)
  foreach(option ${options})
    string(MAKE_C_IDENTIFIER "${option}" option)
    string(APPEND extra "_${option}")
  endforeach()
  _orbisan_pch_links_gtest(${target} gtest)
  if(gtest)
    set(headers test)
  else()
    set(headers std)
  endif()
  set(${var} "${headers}_${code}_${visibility}_${inlines}${extra}" PARENT_SCOPE)
endfunction()

# The target that compiles the header of class `class` (made on first use),
# in `var`: an object library of one empty source with the class's options.
function(_orbisan_pch_owner class like var)
  set(owner orbisan_pch_${class})
  if(NOT TARGET ${owner})
    set(empty ${CMAKE_BINARY_DIR}/pch/orbisan_pch_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// Compiled only so that its target builds the precompiled header.\n")
    endif()
    add_library(${owner} OBJECT ${empty})
    _orbisan_pch_own_options(${like} options)
    list(APPEND options ${ORBISAN_WARNINGS})
    set(pic ON)
    if(class MATCHES "_pie_")
      # An object library is compiled -fPIC; a program's objects -fPIE.
      set(pic OFF)
      list(APPEND options -fPIE)
    elseif(class MATCHES "_nopic_")
      set(pic OFF)
    endif()
    target_compile_options(${owner} PRIVATE ${options})
    foreach(property CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
      get_target_property(value ${like} ${property})
      if(value)
        set_property(TARGET ${owner} PROPERTY ${property} ${value})
      endif()
    endforeach()
    set_property(TARGET ${owner} PROPERTY POSITION_INDEPENDENT_CODE ${pic})
    if(class MATCHES "^test_")
      set(headers ${ORBISAN_PCH_TEST})
      # GoogleTest's headers and definitions (GTEST_HAS_PTHREAD), as its
      # users get them: a build without the test suites finds the package
      # in bench/ only, out of reach here.
      if(NOT TARGET GTest::gtest)
        find_package(GTest QUIET)
      endif()
      if(TARGET GTest::gtest)
        target_link_libraries(${owner} PRIVATE GTest::gtest)
      endif()
    else()
      set(headers ${ORBISAN_PCH_STD})
    endif()
    # For C++ only (a target's C sources keep to their own text).
    foreach(header ${headers})
      target_precompile_headers(${owner} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
  endif()
  set(${var} ${owner} PARENT_SCOPE)
endfunction()

# Gives every C++ target of the build the precompiled header of its class
# (deferred to the end of the configuration, when every target exists). A
# target with the property ORBISAN_NO_PCH set keeps to its own text.
#
# An optimised build compiles without: there GCC 12 reports false
# array-bounds overruns in std::string's inlined copies when the standard
# headers come from the precompiled header (tests/testdb/testdb_server.cpp,
# which a benchmark compiles, builds clean without it and fails with it).
function(orbisan_pch_apply)
  if(NOT ORBISAN_PCH OR CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    return()
  endif()
  _orbisan_pch_dir_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(skip ${target} ORBISAN_NO_PCH)
    if(skip OR target MATCHES "^orbisan_pch_")
      continue()
    endif()
    _orbisan_pch_class(${target} class)
    if(class MATCHES "^std_" AND NOT ORBISAN_PCH_PRODUCT)
      continue()
    endif()
    if(class)
      _orbisan_pch_owner(${class} ${target} owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
  endforeach()
endfunction()
