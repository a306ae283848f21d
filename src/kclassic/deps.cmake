# The class library runs every text operation through the multibyte library,
# and fills the core runtime's locale table at start-up (core/loc/loc_kc.h).
# liborbisan.so already takes orbisan_mbtext and orbisan_core whole, so the
# links are passed on to every consumer but the shared library.
target_link_libraries(orbisan_kclassic PUBLIC
                      "$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,orbisan>>:orbisan_mbtext>"
                      "$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,orbisan>>:orbisan_core>")
