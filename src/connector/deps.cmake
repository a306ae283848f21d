# The connector derives from the broker framework's classes and drives the
# client interface; it reads decimals through the core runtime. The client
# interface's calls meet their definitions in liborbisan.so (the connector's
# tests link a double of it); the core link is passed on to every consumer
# but the shared library, which takes the core whole.
target_link_libraries(orbisan_connector PUBLIC KlConnector
                      "$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,orbisan>>:orbisan_core>")
set_property(TARGET orbisan_connector APPEND PROPERTY ORBISAN_USES orbisan_client)
