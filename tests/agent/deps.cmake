# Without a chosen test file of this suite, nothing of it is made.
if(NOT programs)
  return()
endif()
# Connector stand-ins the agent's tests load instead of liborbisan.so, and
# where the tests find the built program.
add_library(agent_fake_connector SHARED ${CMAKE_CURRENT_LIST_DIR}/fake/agent_fake_connector.cc)
target_link_libraries(agent_fake_connector PRIVATE KlConnector)
add_library(agent_no_globals SHARED ${CMAKE_CURRENT_LIST_DIR}/fake/agent_no_globals.cc)
target_link_libraries(agent_no_globals PRIVATE KlConnector)
target_compile_definitions(testhelp_agent PRIVATE ORBISAN_AGENT_BUILD_DIR="${CMAKE_BINARY_DIR}"
                           AGENT_FAKE_CONNECTOR="$<TARGET_FILE:agent_fake_connector>"
                           AGENT_NO_GLOBALS="$<TARGET_FILE:agent_no_globals>")
add_dependencies(testhelp_agent orbisan-agent agent_fake_connector agent_no_globals)
# The end-to-end tests run the real connector and its data service on the
# demo database (tools/demo).
target_compile_definitions(testhelp_agent PRIVATE ORBISAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(testhelp_agent orbisan OraDataSvc OraDataSvcTestHook)
# Their SQL goes to the demo's server through Connector/C (agent_batch_sql.h).
target_include_directories(testhelp_agent PRIVATE ${ORB_MARIADB_INCLUDE})
target_link_libraries(testhelp_agent PUBLIC ${ORB_MARIADB_LIBRARY})
# The README's demo run on this build, its output checked.
add_test(NAME agent_demo_run COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_CURRENT_LIST_DIR}/demo_run_check.sh ${CMAKE_BINARY_DIR})
set_tests_properties(agent_demo_run PROPERTIES
                     ENVIRONMENT "ORB_MARIADB_TEMPLATE=${CMAKE_BINARY_DIR}/mariadb-template/data"
                     FIXTURES_REQUIRED TestTmp TIMEOUT 300)
# The demo database made from the tests' template and started under a build
# folder whose path is long (the fixture MariaDB makes the template first).
add_test(NAME agent_demo_long_path
         COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_CURRENT_LIST_DIR}/demo_long_path_check.sh ${CMAKE_BINARY_DIR})
set_tests_properties(agent_demo_long_path PROPERTIES FIXTURES_REQUIRED "TestTmp;MariaDB" TIMEOUT 300)
# The server's start and the demo in a folder with spaces and under a
# relative TMPDIR; a failed start; what each leaves behind.
add_test(NAME agent_demo_folders
         COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_CURRENT_LIST_DIR}/demo_folder_check.sh ${CMAKE_BINARY_DIR})
set_tests_properties(agent_demo_folders PROPERTIES FIXTURES_REQUIRED "TestTmp;MariaDB" TIMEOUT 300)
# The steps of tools/agent/own_database.md, run as written on this build.
add_test(NAME agent_own_database COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_CURRENT_LIST_DIR}/own_database_check.sh ${CMAKE_BINARY_DIR})
set_tests_properties(agent_own_database PROPERTIES
                     ENVIRONMENT "ORB_MARIADB_TEMPLATE=${CMAKE_BINARY_DIR}/mariadb-template/data"
                     FIXTURES_REQUIRED TestTmp TIMEOUT 300)
# The same steps with the agent of a tree the build is installed into, and
# the page's places of each part in the build folder and the installed tree.
add_test(NAME agent_own_database_installed
         COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_CURRENT_LIST_DIR}/own_database_installed_check.sh
                 ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND})
set_tests_properties(agent_own_database_installed PROPERTIES
                     ENVIRONMENT "ORB_MARIADB_TEMPLATE=${CMAKE_BINARY_DIR}/mariadb-template/data"
                     FIXTURES_REQUIRED TestTmp TIMEOUT 300)
# The connector runs in a UTF-8 locale from the build's locale data.
add_dependencies(testhelp_agent orbisan_locale_data)
