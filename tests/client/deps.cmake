# The client suite links the real core, schema and store with the adapter
# double (made by the schema or store suite's deps, or here when this suite
# is configured first), whose in-memory database the client tests switch on.
include(${CMAKE_SOURCE_DIR}/tests/adpdouble/adpdouble.cmake)
target_link_libraries(testhelp_client PUBLIC
                      "$<LINK_GROUP:RESCAN,adpdouble,orbisan_client,orbisan_store,orbisan_schema,orbisan_core,orbisan_kclassic,orbisan_bo,orbisan_mbtext>")
target_link_libraries(testhelp_client PUBLIC testhelp_core)
# Without a chosen test file of this suite, its helpers alone.
if(NOT programs)
  return()
endif()
# The client as a host uses it: a program linking liborbisan.so alone
# (nothing of the client linked in statically) on a database of each test
# file's own on the run's MariaDB server. Its files are not *_test.cpp: they
# stay out of the suite's programs, which link the client statically.
file(GLOB host_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/host/*_test.cc)
# (the checks, the C-locale texts and the model below make programs of their own)
list(REMOVE_ITEM host_tests ${CMAKE_CURRENT_LIST_DIR}/host/cpi_host_checks_test.cc
     ${CMAKE_CURRENT_LIST_DIR}/host/cpi_host_text_test.cc ${CMAKE_CURRENT_LIST_DIR}/host/cpi_host_model_test.cc)
# The session every host program and the services' program start from,
# compiled once for all of them.
add_library(client_host_session OBJECT ${CMAKE_CURRENT_LIST_DIR}/host/host_session.cc)
target_include_directories(client_host_session PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(client_host_session PRIVATE ${ORBISAN_WARNINGS})
target_compile_definitions(client_host_session PRIVATE ORB_DATASVC_LIBRARY="$<TARGET_FILE:OraDataSvc>"
                           ORBISAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(client_host_session PRIVATE orbisan_testdb GTest::gtest)
# A host program of the given test files on liborbisan.so alone; its test
# files compiled a few at a time as one unit (cmake/orbisan_unity.cmake),
# the other sources one by one.
function(client_host_program name)
  set(tests ${ARGN})
  list(FILTER tests INCLUDE REGEX "_test\\.cc$")
  set(others ${ARGN})
  list(FILTER others EXCLUDE REGEX "_test\\.cc$")
  orbisan_unity_units(${name} units ${tests})
  add_executable(${name} ${units} ${others} $<TARGET_OBJECTS:client_host_session>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${ORBISAN_WARNINGS})
  target_compile_definitions(${name} PRIVATE ORB_DATASVC_LIBRARY="$<TARGET_FILE:OraDataSvc>"
                             ORBISAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE orbisan orbisan_testdb GTest::gtest_main ${CMAKE_DL_LIBS})
  add_dependencies(${name} OraDataSvc)
  orbisan_test_program(${name})
endfunction()
client_host_program(client_host_e2e ${host_tests})
# Credentials and copies checked the same way, in a program of their own.
client_host_program(client_host_checks ${CMAKE_CURRENT_LIST_DIR}/host/cpi_host_checks_test.cc)
# Texts of a host in the C locale, a process of its own (it sets LC_ALL=C
# before the library reads it); it reads no locale data but the build's.
# The values a field cannot hold are refused there too, under a suite name
# of their own (client_host_e2e runs them as ClientValuesOnMariaDb).
client_host_program(client_host_text ${CMAKE_CURRENT_LIST_DIR}/host/cpi_host_text_test.cc
                    ${CMAKE_CURRENT_LIST_DIR}/host/cpi_host_values_test.cc)
target_compile_definitions(client_host_text PRIVATE CLIENT_VALUES_SUITE=ClientValuesInTheCLocaleOnMariaDb)
add_dependencies(client_host_text orbisan_locale_data)
# Random sequences of the guide's calls checked against a model of every
# handle, owner and row, a program of its own (so that valgrind can run it
# on a build without sanitizers): ORBISAN_MODEL_SEED and ORBISAN_MODEL_STEPS.
client_host_program(client_host_model ${CMAKE_CURRENT_LIST_DIR}/host/cpi_host_model_test.cc
                    ${CMAKE_CURRENT_LIST_DIR}/host/host_model.cc)
# The application services and the rule builder on the real stack: the
# client's own libraries (whose inner calls liborbisan.so does not export)
# with the real adapter in place of the double, over the Oracle-dialect
# service on the host suites' CRM database. The program exports its symbols:
# the service it loads takes the class library from it.
file(GLOB svc_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/svc/*_test.cc)
orbisan_unity_units(client_svc_e2e svc_units ${svc_tests})
add_executable(client_svc_e2e ${svc_units} ${CMAKE_CURRENT_LIST_DIR}/svc/svc_session.cc
               $<TARGET_OBJECTS:client_host_session>)
target_include_directories(client_svc_e2e PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(client_svc_e2e PRIVATE ${ORBISAN_WARNINGS})
target_compile_definitions(client_svc_e2e PRIVATE ORB_DATASVC_LIBRARY="$<TARGET_FILE:OraDataSvc>"
                           ORBISAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(client_svc_e2e PRIVATE
                      "$<LINK_GROUP:RESCAN,orbisan_client,orbisan_adapter,orbisan_store,orbisan_schema,orbisan_core,orbisan_kclassic,orbisan_bo,orbisan_mbtext>"
                      orbisan_testdb GTest::gtest_main ${CMAKE_DL_LIBS})
set_target_properties(client_svc_e2e PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(client_svc_e2e OraDataSvc)
orbisan_test_program(client_svc_e2e)
