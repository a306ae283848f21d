# Run by `cmake --install`: writes lib/pkgconfig/orbisan.pc for the prefix
# being installed to (under DESTDIR when set), from ORBISAN_PC_TEMPLATE with
# ORBISAN_VERSION. A host linked with its flags finds the library through its
# RUNPATH.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(file "$ENV{DESTDIR}${prefix}/lib/pkgconfig/orbisan.pc")
message(STATUS "Installing: ${file}")
configure_file("${ORBISAN_PC_TEMPLATE}" "${file}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
