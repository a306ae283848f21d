# Which linker links the libraries and programs (ORBISAN_LINKER):
#   lld      LLVM's lld (links test programs about a third faster); configure
#            fails when it is missing, so a build that asks for it (CI) gets it
#   default  the compiler's own linker
#   (empty)  lld when it is installed, else the compiler's own linker
set(ORBISAN_LINKER "" CACHE STRING "Linker: lld, default, or empty for lld when installed")
set_property(CACHE ORBISAN_LINKER PROPERTY STRINGS "" lld default)
if(NOT ORBISAN_LINKER MATCHES "^(lld|default|)$")
  message(FATAL_ERROR "ORBISAN_LINKER must be lld, default or empty, not '${ORBISAN_LINKER}'")
endif()

if(NOT ORBISAN_LINKER STREQUAL "default")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ORBISAN_HAVE_LLD)
  if(ORBISAN_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  elseif(ORBISAN_LINKER STREQUAL "lld")
    message(FATAL_ERROR "ORBISAN_LINKER=lld but the compiler cannot link with lld: "
                        "install the Debian package lld (listed in .ci/packages)")
  else()
    message(STATUS "lld not found: linking with the compiler's own linker")
  endif()
endif()

# A sanitizer build's liborbisan.so holds ~140,000 relative relocations
# (the address sanitizer's data about each global points into the library;
# ~1.4 million when the undefined-behaviour checks call their runtime,
# ORBISAN_UBSAN_TRAP=OFF), which every process that loads it reads from a
# 3.4 MB table (33 MB). Packed (DT_RELR, glibc 2.36 and later) the table is
# 38 KB (0.6 MB). lld 14 packs
# them without the version dependency glibc asks for, so that one library
# is linked with GNU ld when it can pack them; the rest keep lld.
function(orbisan_packed_relocs target)
  if(NOT ORBISAN_SANITIZE)
    return()
  endif()
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=bfd;LINKER:-z,pack-relative-relocs" ORBISAN_HAVE_PACKED_RELOCS)
  if(ORBISAN_HAVE_PACKED_RELOCS)
    target_link_options(${target} PRIVATE -fuse-ld=bfd "LINKER:-z,pack-relative-relocs")
  endif()
endfunction()
