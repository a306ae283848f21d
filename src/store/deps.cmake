# The object store stands on the schema model, the core runtime and the
# business-object utilities' password scrambler. As for the schema, the
# links are passed on to every consumer but the shared library (which takes
# every subsystem whole). The adapter calls it
# makes are declared in src/adapter and meet their definitions only in
# liborbisan.so.
target_link_libraries(orbisan_store PUBLIC
                      "$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,orbisan>>:orbisan_schema>"
                      "$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,orbisan>>:orbisan_bo>"
                      "$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,orbisan>>:orbisan_core>")
set_property(TARGET orbisan_store APPEND PROPERTY ORBISAN_USES orbisan_adapter)
