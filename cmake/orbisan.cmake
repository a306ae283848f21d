# Helpers that keep the per-subsystem build uniform.
#
# Every subsystem under src/<name> becomes the static library orbisan_<name>,
# built from all of its .c/.cpp files (found again whenever a file is added).
# Headers are included relative to src/, e.g. "core/cmn/cmn_alrt.h".

set(ORBISAN_WARNINGS -Wall -Wextra -Werror)
# GCC 12 reports false -Wrestrict overlaps inside std::string's own copy when
# it optimises string concatenations (GCC bug 105329: "accessing
# 9223372036854775810 or more bytes ... may overlap"); the warning is off for
# that compiler only, so an optimised build compiles.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ORBISAN_WARNINGS -Wno-restrict)
endif()
# clang (the text library's second compiler) warns of '&' between two
# conditions; the text scans use it on purpose, so that both sides are
# evaluated without a branch between them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND ORBISAN_WARNINGS -Wno-bitwise-instead-of-logical)
endif()
set_property(GLOBAL PROPERTY ORBISAN_SUBSYSTEMS "")

function(orbisan_subsystem name)
  if(ORBISAN_ONLY AND NOT name IN_LIST ORBISAN_ONLY)
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.c)
  if(NOT srcs)
    return()
  endif()
  add_library(orbisan_${name} STATIC ${srcs})
  orbisan_product_unity(orbisan_${name} ${srcs})
  target_include_directories(orbisan_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(orbisan_${name} PRIVATE ${ORBISAN_WARNINGS})
  # Hidden but for what is marked ORB_API (orb_api.h); of those, liborbisan.so
  # exports what its export list names (src/liborbisan.map).
  set_target_properties(orbisan_${name} PROPERTIES C_VISIBILITY_PRESET hidden
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(orbisan_${name} PUBLIC ${CMAKE_DL_LIBS} Threads::Threads m)
  # deps.cmake declares every subsystem whose headers it includes: linked,
  # or named in the ORBISAN_USES property when the calls meet only in
  # liborbisan.so (tests/lib/orb_layers_check.sh).
  if(EXISTS ${CMAKE_SOURCE_DIR}/src/${name}/deps.cmake)
    include(${CMAKE_SOURCE_DIR}/src/${name}/deps.cmake)
  endif()
  set_property(GLOBAL APPEND PROPERTY ORBISAN_SUBSYSTEMS orbisan_${name})
endfunction()

# liborbisan.so: every subsystem library, whole, exporting what the version
# script src/liborbisan.map names (a host process, a host application's
# cpi_* calls, the data services).
function(orbisan_shared_library)
  get_property(libs GLOBAL PROPERTY ORBISAN_SUBSYSTEMS)
  if(NOT libs)
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/orbisan_empty.cpp "// liborbisan.so is assembled from the subsystem libraries.\n")
  add_library(orbisan SHARED ${CMAKE_BINARY_DIR}/orbisan_empty.cpp)
  set_target_properties(orbisan PROPERTIES C_VISIBILITY_PRESET hidden
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(orbisan PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${libs}>")
  set(map ${CMAKE_SOURCE_DIR}/src/liborbisan.map)
  target_link_options(orbisan PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET orbisan APPEND PROPERTY LINK_DEPENDS ${map})
  orbisan_packed_relocs(orbisan)
endfunction()

# A host program in strict C99 (tests/lib/NAME.c) linking liborbisan.so, so
# that a C++-only construct in a public header fails its build.
function(orbisan_c_host name)
  add_executable(${name} ${CMAKE_SOURCE_DIR}/tests/lib/${name}.c)
  set_target_properties(${name} PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror -pedantic -Wstrict-prototypes)
  target_link_libraries(${name} PRIVATE orbisan)
endfunction()

# ctest test NAME: the C host PROGRAM (tests/lib/PROGRAM.c) run by its
# runner tests/lib/RUNNER on a CRM database of the shared test server.
# GERMAN: under the German locale of the locale pass; ENV: more settings;
# ARGS: more arguments of the runner; DEPENDS: more targets the program needs.
function(orbisan_c_host_test name program runner)
  cmake_parse_arguments(arg "GERMAN" "" "ENV;ARGS;DEPENDS" ${ARGN})
  if(NOT TARGET ${program})
    orbisan_c_host(${program})
    add_dependencies(${program} OraDataSvc ${arg_DEPENDS})
  endif()
  set(env ${arg_ENV})
  set(fixtures TestTmp MariaDB)
  if(arg_GERMAN)
    list(APPEND env "LC_ALL=${ORBISAN_LOCALE_PASS_NAME}")
    list(APPEND fixtures GermanLocale)
  endif()
  add_test(NAME ${name} COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_SOURCE_DIR}/tests/lib/${runner}
                                 $<TARGET_FILE:${program}> ${arg_ARGS})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" FIXTURES_REQUIRED "${fixtures}")
  if(arg_GERMAN)
    set_tests_properties(${name} PROPERTIES LABELS locale_de)
  endif()
endfunction()

# ctest tests of the library as a whole (tests/lib): liborbisan.so exports
# exactly the kept list, a C program links the client interface from it, and
# every include between subsystems and between core modules is a declared
# edge down the layers.
function(orbisan_export_test)
  if(NOT TARGET orbisan)
    return()
  endif()
  add_test(NAME SharedLibrary.Exports
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/lib/orb_exports_check.sh
                   $<TARGET_FILE:orbisan> ${CMAKE_SOURCE_DIR}/tests/lib/orb_exports.txt)
  orbisan_c_host(cpi_c_host)
  add_test(NAME SharedLibrary.CHost COMMAND cpi_c_host)
  # A C host on a CRM database of the shared test server: it creates,
  # queries, walks the result's objects and reads their fields; the same
  # under the German locale of the locale pass.
  orbisan_c_host_test(SharedLibrary.CHostQuery cpi_c_query cpi_c_query_run.sh)
  orbisan_c_host_test(SharedLibrary.de.CHostQuery cpi_c_query cpi_c_query_run.sh GERMAN)
  # A C host whose values wider than their whole-number fields are refused,
  # checked with plain SQL on a CRM database of the shared test server.
  orbisan_c_host_test(SharedLibrary.CHostRanges cpi_c_ranges cpi_c_ranges_run.sh)
  # What docs/client-interface.md says of a host's own types, its values,
  # its handles' lives, two hosts at once and a lost connection: C hosts on
  # the types of docs/own_type.sql, checked with plain SQL; the dates also
  # under a date form of the host's choice and under one that is unusable.
  orbisan_c_host_test(SharedLibrary.CHostOwnType cpi_c_own_type cpi_c_own_type_run.sh)
  orbisan_c_host_test(SharedLibrary.de.CHostOwnType cpi_c_own_type cpi_c_own_type_run.sh GERMAN)
  orbisan_c_host_test(SharedLibrary.CHostOwnTypeDotted cpi_c_own_type cpi_c_own_type_run.sh
                      ENV "ORBISAN_DATE_FORMAT=%d.%m.%Y")
  orbisan_c_host_test(SharedLibrary.CHostOwnTypeBadDateForm cpi_c_own_type cpi_c_own_type_run.sh
                      ENV "ORBISAN_DATE_FORMAT=%d.%Q")
  orbisan_c_host_test(SharedLibrary.CHostHandles cpi_c_handles cpi_c_handles_run.sh)
  # A query result's object taken by a state in each of the three ways,
  # with a rollback and a commit, the result freed after or before: one
  # owner at a time, the rows checked with plain SQL (.ci/release runs it
  # under valgrind as well).
  orbisan_c_host_test(SharedLibrary.CHostOwners cpi_c_owners cpi_c_owners_run.sh)
  # Deletes, updates and commits where they meet: a marked row that is gone,
  # two states writing one row, an update after a delete at the commit, a
  # delete of another state's object, the links of a deleted location;
  # the rows checked with plain SQL (.ci/release runs it under valgrind).
  orbisan_c_host_test(SharedLibrary.CHostDeletes cpi_c_deletes cpi_c_deletes_run.sh)
  orbisan_c_host_test(SharedLibrary.CHostSessions cpi_c_sessions cpi_c_sessions_run.sh)
  # Handles kept past a logout: refused after it and after a new login.
  orbisan_c_host_test(SharedLibrary.CHostLogout cpi_c_logout cpi_c_logout_run.sh)
  # Logins and logouts again and again: the heap stays flat (read from the
  # sanitizer's allocator here; .ci/release reads it on the optimised
  # library, and runs the host under valgrind there).
  orbisan_c_host_test(SharedLibrary.CHostCycles cpi_c_cycles cpi_c_cycles_run.sh ARGS 6 heap)
  # Assets moved to another location by a relate and an unrelate in either
  # order: each at its new location, checked with plain SQL.
  orbisan_c_host_test(SharedLibrary.CHostMoves cpi_c_moves cpi_c_moves_run.sh)
  # Objects related by handle whose other owner (the host's copy, a query
  # result, the state that made them) lets go of them before the commit:
  # the state holds them, and the commit links the assets related, checked
  # with plain SQL (.ci/release runs it under valgrind as well).
  orbisan_c_host_test(SharedLibrary.CHostRelEnds cpi_c_rel_ends cpi_c_rel_ends_run.sh)
  # A pair related or unrelated twice in a state, the second call naming an
  # end by another handle or from the far end: the state holds every
  # object given by handle, and the commit writes what the two calls leave,
  # checked with plain SQL (.ci/release runs it under valgrind as well).
  orbisan_c_host_test(SharedLibrary.CHostRelTwice cpi_c_rel_twice cpi_c_rel_twice_run.sh)
  # A pair related from its near end and its far end, then unrelated once;
  # a stored pair unrelated by id and related from the far end: one entry
  # of the pair, the links as the calls leave them, checked with plain SQL
  # (.ci/release runs it under valgrind as well).
  orbisan_c_host_test(SharedLibrary.CHostFarPairs cpi_c_far_pairs cpi_c_far_pairs_run.sh)
  # 1,000 stored pairs related by ids in a state, every relate cancelled in a
  # random order (by ids or a handle, from either end): no link written; a
  # state of 1,000 new objects, stored ones marked and held as ends, taken
  # apart in a random order: walked by index after removals in the middle
  # (each live handle once, in the guide's order), the kept objects' rows
  # written and no other row changed, checked with plain SQL (.ci/release
  # runs it under valgrind as well; 50,000 by hand).
  orbisan_c_host_test(SharedLibrary.CHostApart cpi_c_apart cpi_c_apart_run.sh ARGS 1000)
  # A stored pair unrelated in one state while another state moves the
  # asset and commits first: the first state's commit clears only the
  # pair's own link, checked with plain SQL (.ci/release runs it under
  # valgrind as well).
  orbisan_c_host_test(SharedLibrary.CHostUnrelateMoved cpi_c_unrelate_moved cpi_c_unrelate_moved_run.sh)
  # An object created in one state and taken by another before the first
  # commits: the other state finds it by the id the commit gives it (also
  # after a failed commit took an id back), its query answers that handle,
  # and its update is written, checked with plain SQL (.ci/release runs it
  # under valgrind as well).
  orbisan_c_host_test(SharedLibrary.CHostAddedNew cpi_c_added_new cpi_c_added_new_run.sh)
  # Decimals set finer than their column and committed: each object reads
  # what its row holds (compared with the rows by plain SQL); a decimal read
  # after its set has its text's counts; cpi_obj_set_modified marks an
  # object however it came into the state, and its commit writes it.
  orbisan_c_host_test(SharedLibrary.CHostRowReads cpi_c_row_reads cpi_c_row_reads_run.sh)
  # Related objects in a state listed with no statement sent (the SQL log),
  # from either end of a pair; blocks aligned for any value; a type name
  # without an alert; a commit after a disconnect refused with its reason;
  # a credentials test before the login refused as no session.
  orbisan_c_host_test(SharedLibrary.CHostStateAnswers cpi_c_state_answers cpi_c_state_answers_run.sh)
  # Every call the installed headers declare, in each of five states (nothing
  # called, a refused login, after the logout with its handles kept, after a
  # disconnect, logged in), each call in a process of its own: its status and
  # alert the guide's, nothing on standard output or error, no signal
  # (.ci/release runs the states after the logout and the disconnect under
  # valgrind).
  orbisan_c_host_test(SharedLibrary.CHostEveryCall cpi_c_every_call cpi_c_every_call_run.sh)
  # A relation by ids whose asset's row is deleted at once (by the state,
  # a copy, another state): kept, the commit refused until the pair is
  # unrelated (.ci/release runs it under valgrind as well).
  orbisan_c_host_test(SharedLibrary.CHostDeleteById cpi_c_delete_byid cpi_c_delete_byid_run.sh)
  # A state's objects read by index, of every type and of each, before and
  # after a commit of new objects, an update's commit, a failed commit, a
  # removal before a commit and another state's commit: each in its place
  # (.ci/release runs it under valgrind as well).
  orbisan_c_host_test(SharedLibrary.CHostIndexReads cpi_c_index_reads cpi_c_index_reads_run.sh)
  # A logout with states alive holding ends, other states' new objects and
  # pending relations: nothing written, the next session works (.ci/release
  # runs it under valgrind, which finds no read of freed memory).
  orbisan_c_host_test(SharedLibrary.CHostLogoutStates cpi_c_logout_states cpi_c_logout_states_run.sh)
  # A query in a state that holds two handles of one row: neither freed,
  # each answered as the state holds it (.ci/release runs it under valgrind).
  orbisan_c_host_test(SharedLibrary.CHostQueryHeld cpi_c_query_held cpi_c_query_held_run.sh)
  # Handles kept past their free, rollback or logout: refused whatever is
  # made after them, the new ones working.
  orbisan_c_host_test(SharedLibrary.CHostStale cpi_c_stale cpi_c_stale_run.sh)
  # Relations whose end has no row (made by another state not saved yet, made
  # by no state, an id of no row, a row deleted at once or at the commit):
  # the commit refused naming the end, with nothing written, and the same
  # commit writing the relation once the end's row exists; the ends a state
  # holds counted, listed and found (.ci/release runs it under valgrind).
  orbisan_c_host_test(SharedLibrary.CHostRelRows cpi_c_rel_rows cpi_c_rel_rows_run.sh)
  # Objects made and freed with one in a hundred, and one in 20,000, kept:
  # each kept object holds about its own page, the mappings stay few
  # (.ci/release runs more of them on the optimised library, its rounds
  # under an address-space limit and memcheck's view of the records).
  orbisan_c_host_test(SharedLibrary.CHostArena cpi_c_arena cpi_c_arena_run.sh ARGS kept 100 1000 20000 5)
  # Rounds of state, object, field and rollback under an address-space
  # limit 384 MiB above the host's size: all served, mappings flat.
  orbisan_c_host_test(SharedLibrary.CHostArenaLimit cpi_c_arena cpi_c_arena_run.sh ARGS limit 40000 384)
  # Objects made and kept, all freed (then one in 40 kept), more made and
  # freed one at a time: the resident memory follows those kept, within
  # the guide's allowance (.ci/release runs 300,000 and 600,000 of them,
  # and memcheck over them).
  orbisan_c_host_test(SharedLibrary.CHostArenaFreed cpi_c_arena cpi_c_arena_run.sh
                      ARGS freed 20000 0 20000 20000 40 20000)
  # Objects kept one a page and more under that limit, then rounds: all
  # served, the memory they make writable and give back to the system
  # within bounds (the library's calls, counted by the host).
  orbisan_c_host_test(SharedLibrary.CHostArenaSurvivors cpi_c_arena cpi_c_arena_run.sh
                      ARGS survivors 36 8192 40000 384)
  # Survivors on most pages, an object freed: its handle refused through
  # the guide's figure of records made after its end (55,000 rounds).
  orbisan_c_host_test(SharedLibrary.CHostArenaFigure cpi_c_arena cpi_c_arena_run.sh ARGS figure 36 15000 55000 200)
  # A state of 1,000 related pairs (past the size whose commit and rollback
  # give the heap's free pages back) committed and rolled back twice: every
  # row and link written (.ci/release bounds the memory of 50,000 on the
  # optimised library, whose heap is the C library's, and runs memcheck).
  orbisan_c_host_test(SharedLibrary.CHostCommitMem cpi_c_commit_mem cpi_c_commit_mem_run.sh ARGS unbounded 1000 2)
  # (A data limit is tried on the optimised library only, by
  # tests/lib/c_hosts_release.sh: the address sanitizer's own allocator
  # ends the process when its bookkeeping cannot be mapped.)
  # What a login asks of the server, on a private server (its account
  # policy is changed).
  orbisan_c_host(cpi_c_login)
  add_dependencies(cpi_c_login OraDataSvc)
  add_test(NAME SharedLibrary.CHostLogin
           COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_SOURCE_DIR}/tests/lib/cpi_c_login_run.sh $<TARGET_FILE:cpi_c_login>)
  set_tests_properties(SharedLibrary.CHostLogin PROPERTIES
                       ENVIRONMENT "ORB_MARIADB_TEMPLATE=${CMAKE_BINARY_DIR}/mariadb-template/data"
                       FIXTURES_REQUIRED TestTmp TIMEOUT 300)
  # A C host's calls before its login, refused with readable alerts and
  # nothing on its standard output; then its login as built and on a copy
  # of the library beside locale folders that are not whole.
  orbisan_c_host_test(SharedLibrary.CHostFirstCalls cpi_c_first cpi_c_first_run.sh
                      DEPENDS orbisan_locale_data
                      ARGS $<TARGET_FILE:orbisan> $<TARGET_FILE:OraDataSvc> ${CMAKE_BINARY_DIR}/locale)
  # A host's own alerts pushed before its login, after a refused call,
  # logged in and after its logout: each on the alert stack, printed once
  # by cpi_alert_print, and nothing of the library's own on either stream.
  orbisan_c_host_test(SharedLibrary.CHostAlertPush cpi_c_alert_push cpi_c_alert_push_run.sh)
  # The steps of docs/client-interface.md, run as written on this build: its
  # example program built from the guide's folder against liborbisan.so and
  # run on a server of its own.
  add_test(NAME SharedLibrary.ClientGuide
           COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_SOURCE_DIR}/tests/lib/client_guide_check.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(SharedLibrary.ClientGuide PROPERTIES
                       ENVIRONMENT "ORB_MARIADB_TEMPLATE=${CMAKE_BINARY_DIR}/mariadb-template/data"
                       FIXTURES_REQUIRED TestTmp TIMEOUT 300)
  # The same under the German locale of the locale pass (the example's
  # decimal reads back as "12,00").
  add_test(NAME SharedLibrary.de.ClientGuide
           COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_SOURCE_DIR}/tests/lib/client_guide_check.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(SharedLibrary.de.ClientGuide PROPERTIES
                       ENVIRONMENT "ORB_MARIADB_TEMPLATE=${CMAKE_BINARY_DIR}/mariadb-template/data;LC_ALL=${ORBISAN_LOCALE_PASS_NAME}"
                       FIXTURES_REQUIRED "TestTmp;GermanLocale" TIMEOUT 300 LABELS locale_de)
  # The guide's reference: every call it names declared as its header does.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME SharedLibrary.ClientReference
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lib/client_reference_check.py
                   ${CMAKE_SOURCE_DIR}/docs/client-interface.md ${CMAKE_SOURCE_DIR}/src)
  # What each client call needs of the session: one row for each exported
  # call, the session's and the connection's calls behind the gate, the
  # guide's table alike.
  add_test(NAME SharedLibrary.GateTable
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lib/cpi_gate_table_check.py ${CMAKE_SOURCE_DIR})
  # The guide's reference: every function the installed headers declare
  # declared there with its text.
  orbisan_installed_headers(installed_headers)
  add_test(NAME SharedLibrary.GuideNamesEveryCall
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lib/guide_calls_check.py
                   ${CMAKE_SOURCE_DIR}/docs/client-interface.md ${CMAKE_SOURCE_DIR}/src
                   ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER} ${installed_headers})
  # The build installed into a fresh prefix, then moved: the guide's example
  # built with the moved orbisan.pc alone and run on a CRM database of the
  # shared test server with no LD_LIBRARY_PATH and no GC_LOCALEDIR, and the
  # installed agent running the demo on a server of its own.
  add_test(NAME SharedLibrary.Install
           COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_SOURCE_DIR}/tests/lib/install_check.sh
                   ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND})
  set_tests_properties(SharedLibrary.Install PROPERTIES FIXTURES_REQUIRED "TestTmp;MariaDB" TIMEOUT 300
                       ENVIRONMENT "ORB_MARIADB_TEMPLATE=${CMAKE_BINARY_DIR}/mariadb-template/data")
  # The script that makes a CRM database ready for the connector.
  add_test(NAME Tools.CrmDatabaseScript
           COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_SOURCE_DIR}/tests/lib/orb_crm_db_check.sh)
  set_tests_properties(Tools.CrmDatabaseScript PROPERTIES FIXTURES_REQUIRED "TestTmp;MariaDB")
  # The benchmark scripts refuse what they cannot run, naming what they
  # need (bench/README.md).
  add_test(NAME Tools.BenchScripts
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/lib/bench_scripts_check.sh ${Python3_EXECUTABLE})
  add_test(NAME Layers.IncludesGoDownOnly
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/lib/orb_layers_check.sh ${CMAKE_SOURCE_DIR}/src)
endfunction()

# The test files tests/<name>/**/*_test.cpp of a suite make one program,
# <name>_tests, compiled in units of ORBISAN_TEST_BATCH files each
# (cmake/orbisan_unity.cmake); each test case is a ctest test. A file that
# registers a global test environment gets a program of its own,
# <name>_<file stem>, so that its environment does not run for the suite's
# other tests. Other .cpp files under tests/<name>/ are shared helpers
# (testhelp_<name>) linked into every program of the suite.
# tests/<name>/deps.cmake adds what the suite's programs need beyond that;
# orbisan_test_target(<name> <file stem> var) names the program that holds
# a test file.
function(orbisan_test_suite name)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*_test.cpp)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  set(helpers ${all})
  if(tests)
    list(REMOVE_ITEM helpers ${tests})
  endif()
  # A build of chosen test files (ORBISAN_TEST_FILES) keeps only those.
  if(ORBISAN_TEST_FILES)
    set(chosen)
    foreach(t ${tests})
      get_filename_component(stem ${t} NAME_WE)
      if(stem IN_LIST ORBISAN_TEST_FILES)
        list(APPEND chosen ${t})
      endif()
    endforeach()
    set(tests ${chosen})
  endif()
  if(NOT TARGET orbisan_${name} OR NOT (tests OR helpers))
    return()
  endif()
  # The helpers are made even when none of the suite's test files is
  # chosen: another suite's helpers may link them (tests/client/deps.cmake
  # links testhelp_core). They are then built only when something links
  # them, and deps.cmake adds no program or test (`programs` is empty).
  set(helper_scope)
  if(tests)
    orbisan_test_builds_check(${tests})
  else()
    set(helper_scope EXCLUDE_FROM_ALL)
  endif()
  if(helpers)
    add_library(testhelp_${name} STATIC ${helper_scope} ${helpers})
    target_include_directories(testhelp_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_compile_options(testhelp_${name} PRIVATE ${ORBISAN_WARNINGS})
    orbisan_helper_unity(testhelp_${name})
    target_link_libraries(testhelp_${name} PUBLIC orbisan_${name} GTest::gtest GTest::gmock)
  endif()
  set(shared)
  set(programs)
  foreach(t ${tests})
    file(STRINGS ${t} environment REGEX "AddGlobalTestEnvironment")
    if(environment)
      get_filename_component(stem ${t} NAME_WE)
      orbisan_suite_program(${name} ${name}_${stem} ${t})
      list(APPEND programs ${name}_${stem})
    else()
      list(APPEND shared ${t})
    endif()
  endforeach()
  # One program per unit of ORBISAN_TEST_BATCH files: a test process then
  # loads and starts no more than one unit's tests.
  list(LENGTH shared count)
  set(first 0)
  set(index 0)
  while(first LESS count)
    list(SUBLIST shared ${first} ${ORBISAN_TEST_BATCH} batch)
    math(EXPR first "${first} + ${ORBISAN_TEST_BATCH}")
    math(EXPR index "${index} + 1")
    orbisan_suite_program(${name} ${name}_tests_${index} ${batch})
    list(APPEND programs ${name}_tests_${index})
  endwhile()
  # tests/<name>/deps.cmake may link the helpers to another suite's helpers;
  # `programs` lists the suite's programs (empty when no test file of the
  # suite is chosen: what makes programs or tests then stays out).
  if(helpers AND EXISTS ${CMAKE_SOURCE_DIR}/tests/${name}/deps.cmake)
    include(${CMAKE_SOURCE_DIR}/tests/${name}/deps.cmake)
  endif()
endfunction()

# Fails the configuration when a test file among the arguments holds no
# test in some build (cmake/orbisan_test_builds.py): a file whose tests all
# depend on the build (#ifdef ...) has a test in each branch and an #else
# whose test skips, naming why.
function(orbisan_test_builds_check)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/orbisan_test_builds.py check ${ARGN}
                  RESULT_VARIABLE status ERROR_VARIABLE faults)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Test files without a test in some build:\n${faults}")
  endif()
endfunction()

# One program of suite `name` from the test files after `exe`: the suite's
# library, its helpers and GoogleTest's main. Records which program holds
# each test file.
function(orbisan_suite_program name exe)
  orbisan_unity_units(${exe} units ${ARGN})
  add_executable(${exe} ${units})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${exe} PRIVATE ${ORBISAN_WARNINGS})
  target_link_libraries(${exe} PRIVATE orbisan_${name} GTest::gtest_main GTest::gmock)
  # Not position independent: each test process would otherwise relocate
  # the whole program at start.
  target_link_options(${exe} PRIVATE -no-pie)
  if(TARGET testhelp_${name})
    target_link_libraries(${exe} PRIVATE testhelp_${name})
  endif()
  orbisan_test_program(${exe} SUITE ${name} FILES ${ARGN})
  foreach(t ${ARGN})
    get_filename_component(stem ${t} NAME_WE)
    set_property(GLOBAL PROPERTY ORBISAN_TEST_TARGET_${name}_${stem} ${exe})
  endforeach()
endfunction()

# Sets `var` to the program of suite `name` that holds the test file
# <stem>.cpp (for what one file's tests need: a library, a definition), or
# to nothing when a build of chosen files (ORBISAN_TEST_FILES) leaves it out.
function(orbisan_test_target name stem var)
  get_property(exe GLOBAL PROPERTY ORBISAN_TEST_TARGET_${name}_${stem})
  if(NOT exe AND NOT (ORBISAN_TEST_FILES AND NOT stem IN_LIST ORBISAN_TEST_FILES))
    message(FATAL_ERROR "no test file tests/${name}/**/${stem}.cpp in a program")
  endif()
  set(${var} ${exe} PARENT_SCOPE)
endfunction()

# The ctest tests of one GoogleTest program: each test case in a process of
# its own (but for the files of cmake/orbisan_file_runs.cmake), and the
# tests of each test file once more in one process, in
# shuffled order ("Shuffled.<suite>_<file stem>"; the seed is
# GTEST_RANDOM_SEED when set, else a new one, printed by the program); the
# runs listed in cmake/orbisan_locale_pass.cmake once more under a German
# locale ("Shuffled.de.<suite>_<file stem>").
# FILES are the program's test files (of suite SUITE): once the program is
# linked, cmake/orbisan_shuffled.py lists each file's tests in a flag file
# (when it holds more than one, a shuffled run is the program with its
# file's flag file) and fails the build when a file holds no test.
# Every test runs through the run's launcher (ORBISAN_TEST_LAUNCHER) and
# writes its temporary files to the run's folder (fixture "TestTmp", its
# TMPDIR). A program that links orbisan_testdb (tests/testdb) needs the
# shared MariaDB server: its tests require the fixture "MariaDB" and find the
# server's socket in ORB_TEST_MARIADB_SOCKET.
function(orbisan_test_program exe)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUITE" "FILES")
  set(uses_db "$<BOOL:$<TARGET_PROPERTY:${exe},ORBISAN_MARIADB>>")
  set(environment "ORBISAN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set(fixtures "TestTmp$<${uses_db}:;MariaDB>")
  # The discovered tests, their discovery and the shuffled runs all start
  # the program through the launcher (CMake takes a target's emulator for
  # each, cross-compiled or not).
  set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR "${ORBISAN_TEST_LAUNCHER}")
  orbisan_file_runs_filter(each SUITE ${arg_SUITE} FILES ${arg_FILES})
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES TEST_FILTER ${each}
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # The discovered tests get their properties once ctest has listed them: a
  # value that is a list does not pass through gtest_discover_tests.
  # Under the sanitizers a case alone skips the leak check at its exit: the
  # file's shuffled run does it for every case, once per process rather
  # than once per case.
  set(alone ${environment})
  if(ORBISAN_SANITIZE)
    list(APPEND alone "ASAN_OPTIONS=detect_leaks=0")
  endif()
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${exe}_props.cmake)
  file(GENERATE OUTPUT ${listed} CONTENT "if(${exe}_TESTS)
  set_tests_properties(\${${exe}_TESTS} PROPERTIES ENVIRONMENT [==[${alone}]==]
                       FIXTURES_REQUIRED [==[${fixtures}]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${listed})
  set(shuffled)
  set(flags ${CMAKE_BINARY_DIR}/shuffled)
  list(LENGTH arg_FILES count)
  if(count EQUAL 0)
    add_test(NAME Shuffled.${exe} COMMAND ${exe} --gtest_shuffle WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set(shuffled Shuffled.${exe})
    orbisan_locale_pass_add(${exe} "${environment}" "${fixtures}" ${exe} --gtest_shuffle)
  endif()
  foreach(t ${arg_FILES})
    get_filename_component(stem ${t} NAME_WE)
    set(name ${arg_SUITE}_${stem})
    set(command ${exe} --gtest_shuffle)
    if(count GREATER 1)
      list(APPEND command --gtest_flagfile=${flags}/${name}.flags)
    endif()
    add_test(NAME Shuffled.${name} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    list(APPEND shuffled Shuffled.${name})
    orbisan_locale_pass_add(${name} "${environment}" "${fixtures}" ${command})
  endforeach()
  orbisan_whole_run(${exe} SUITE ${arg_SUITE} FILES ${arg_FILES})
  if(TEST Whole.${exe})
    list(APPEND shuffled Whole.${exe})
  endif()
  if(count GREATER 0)
    add_custom_command(TARGET ${exe} POST_BUILD
                       COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/orbisan_shuffled.py
                               $<TARGET_FILE:${exe}> ${flags} ${arg_SUITE} ${arg_FILES}
                       COMMENT "Listing the tests of each file of ${exe}"
                       VERBATIM)
  endif()
  # A file's whole run is the longest kind of test: started early (until
  # ctest has timings of its own), it does not hold up the end of a parallel
  # run.
  set_tests_properties(${shuffled} PROPERTIES ENVIRONMENT "${environment}" FIXTURES_REQUIRED "${fixtures}"
                       COST 100)
  # A program's whole run is longer still.
  if(TEST Whole.${exe})
    set_tests_properties(Whole.${exe} PROPERTIES COST 200)
  endif()
endfunction()

# "Whole.<program>": the tests of a program of several test files all in one
# process, shuffled, so that what one file's test leaves behind in the
# process (a global, a type in the framework's repository) meets the other
# files' tests, which their own files' runs never show. Left out: the cases
# of the files of cmake/orbisan_file_runs.cmake (each starts a server and
# the agent of its own: nothing of theirs stays in the process) and of the
# files listed there whose tests need the process's first use of what it
# does once; a program of no other file has no whole run. The programs run
# so: ORBISAN_WHOLE_RUNS (cmake/orbisan_file_runs.cmake). Label "whole":
# `ctest -L whole` runs them alone.
function(orbisan_whole_run exe)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUITE" "FILES")
  list(APPEND ORBISAN_FILE_RUNS_ONLY ${ORBISAN_WHOLE_RUN_APART})
  set(kept 0)
  foreach(t ${arg_FILES})
    get_filename_component(stem ${t} NAME_WE)
    if(${arg_SUITE}_${stem} IN_LIST ORBISAN_WHOLE_RUN_APART)
      set_property(GLOBAL APPEND PROPERTY ORBISAN_FILE_RUNS_FOUND ${arg_SUITE}_${stem})
    elseif(NOT ${arg_SUITE}_${stem} IN_LIST ORBISAN_FILE_RUNS_ONLY)
      math(EXPR kept "${kept} + 1")
    endif()
  endforeach()
  if(kept LESS 2 OR NOT (ORBISAN_WHOLE_RUNS STREQUAL "ALL" OR exe IN_LIST ORBISAN_WHOLE_RUNS))
    return()
  endif()
  orbisan_file_runs_filter(filter SUITE ${arg_SUITE} FILES ${arg_FILES})
  add_test(NAME Whole.${exe} COMMAND ${exe} --gtest_shuffle --gtest_filter=${filter}
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(Whole.${exe} PROPERTIES LABELS whole)
endfunction()

# Fails the configuration when a name in the list variable `listed` is not
# in the global property `found` (the names the configuration met), saying
# `why`; a build of chosen test files (ORBISAN_TEST_FILES) meets only those.
function(orbisan_listed_tests_found listed found why)
  if(ORBISAN_TEST_FILES)
    return()
  endif()
  get_property(met GLOBAL PROPERTY ${found})
  foreach(name ${${listed}})
    if(NOT name IN_LIST met)
      message(FATAL_ERROR "${listed} lists ${name}, ${why}")
    endif()
  endforeach()
endfunction()

# The fixture "TestTmp": the folder of the run's temporary files, made
# afresh before the first test and removed after the last; the tests find it
# in TMPDIR (tests/testdb/testdb_tmp.h). Removing it fails when a test left
# something there. Next to it, the folder of what the run's tests share on
# purpose (ORB_TEST_SHARED_DIR), made and removed with it. Both are in the
# run's own folder (testdb_run.sh).
function(orbisan_tmp_fixture)
  set(fixture ${CMAKE_SOURCE_DIR}/tests/testdb/testdb_tmp.sh)
  add_test(NAME TestTmp.Start COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${fixture} start)
  set_tests_properties(TestTmp.Start PROPERTIES FIXTURES_SETUP TestTmp)
  add_test(NAME TestTmp.Stop COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${fixture} stop)
  set_tests_properties(TestTmp.Stop PROPERTIES FIXTURES_CLEANUP TestTmp)
endfunction()

# The fixture "MariaDB": one private server for the whole test run, started
# before the first test that needs it and stopped after the last (also when
# tests failed), in the run's own folder (testdb_run.sh).
function(orbisan_mariadb_fixture)
  set(fixture ${CMAKE_SOURCE_DIR}/tests/testdb/testdb_fixture.sh)
  add_test(NAME MariaDB.Start COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${fixture} start
                                      ${CMAKE_BINARY_DIR}/mariadb-template/data)
  set_tests_properties(MariaDB.Start PROPERTIES FIXTURES_SETUP MariaDB)
  add_test(NAME MariaDB.Stop COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${fixture} stop)
  set_tests_properties(MariaDB.Stop PROPERTIES FIXTURES_CLEANUP MariaDB)
endfunction()
# Each ctest run has a folder of its own, /tmp/orb-ctest-<build tree>-<ctest's
# process id>, so that two runs in one build folder at once (a whole run
# and a rerun of failed tests beside it) keep apart; under /tmp, its
# server's socket path is short whatever the build folder's. The tests
# that use it run through the launcher, which gives them the run's folders
# (tests/testdb/testdb_run.sh).
string(MD5 _orbisan_tree "${CMAKE_BINARY_DIR}")
string(SUBSTRING ${_orbisan_tree} 0 12 _orbisan_tree)
set(ORBISAN_TEST_LAUNCHER sh ${CMAKE_SOURCE_DIR}/tests/testdb/testdb_run.sh /tmp/orb-ctest-${_orbisan_tree})

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

# Every test name once (cmake/orbisan_test_names.py): ctest keys fixtures by
# name, and a second test of a name would run on under a fixture's clean-up.
# The test programs' cases are listed when ctest starts, so a test of the
# run checks them; a second one shows that the check refuses a name given
# twice.
function(orbisan_test_names_check)
  set(script ${CMAKE_SOURCE_DIR}/cmake/orbisan_test_names.py)
  add_test(NAME TestNames.EachRegisteredOnce COMMAND ${Python3_EXECUTABLE} ${script} check ${CMAKE_BINARY_DIR})
  add_test(NAME TestNames.ANameRegisteredTwiceIsRefused COMMAND ${Python3_EXECUTABLE} ${script} self-test)
  set_tests_properties(TestNames.EachRegisteredOnce TestNames.ANameRegisteredTwiceIsRefused PROPERTIES
                       ENVIRONMENT "ORBISAN_CTEST=${CMAKE_CTEST_COMMAND}")
endfunction()

# The registration's check that each test file holds a test in every build
# (orbisan_test_builds_check), on a table of shapes of test file.
function(orbisan_test_builds_self_test)
  add_test(NAME TestBuilds.AFileWithoutATestInSomeBuildIsRefused
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/orbisan_test_builds.py self-test)
endfunction()

# A build of one test file of each suite whose helpers link another suite's
# helpers, none of those other suites chosen (cmake/orbisan_part_links.py):
# it configures, and each of its link lines names what exists. Configured
# in the run's folder of temporary files; not built.
function(orbisan_build_scripts_tests)
  add_test(NAME PartBuilds.AFileOfEachSuiteAloneLinks
           COMMAND ${ORBISAN_TEST_LAUNCHER} ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/orbisan_part_links.py
                   ${CMAKE_SOURCE_DIR} ${CMAKE_COMMAND} ${CMAKE_CXX_COMPILER})
  set_tests_properties(PartBuilds.AFileOfEachSuiteAloneLinks PROPERTIES FIXTURES_REQUIRED TestTmp TIMEOUT 600)
  # The CI scripts' count of jobs follows CMAKE_BUILD_PARALLEL_LEVEL and
  # CTEST_PARALLEL_LEVEL (tests/lib/ci_jobs_check.sh), and each ctest
  # command of the READMEs that picks tests fails when it picks none.
  add_test(NAME CiScripts.JobsFollowTheParallelLevels
           COMMAND ${ORBISAN_TEST_LAUNCHER} bash ${CMAKE_SOURCE_DIR}/tests/lib/ci_jobs_check.sh)
  set_tests_properties(CiScripts.JobsFollowTheParallelLevels PROPERTIES FIXTURES_REQUIRED TestTmp)
  add_test(NAME CiScripts.ReadmeTestCommandsRunSomething
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lib/readme_ctest_check.py ${CMAKE_SOURCE_DIR})
endfunction()
