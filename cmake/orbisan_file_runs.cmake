# Test files whose cases run only in their file's runs ("Shuffled.<name>",
# and "Shuffled.de.<name>" when the German pass lists the file), not each
# in a process of its own as well. Each of their cases starts a private
# MariaDB server with the demo database and runs the agent as a child
# process, so a case is already apart from the others whatever process
# runs it: its own process would only run it a second time.
set(ORBISAN_FILE_RUNS_ONLY
    agent_agent_children_demo_test
    agent_agent_column_values_demo_test
    agent_agent_create_requests_demo_test
    agent_agent_dates_demo_test
    agent_agent_demo_test
    agent_agent_key_column_demo_test
    agent_agent_keys_demo_test
    agent_agent_last_day_demo_test
    agent_agent_log_demo_test
    agent_agent_login_demo_test
    agent_agent_missing_link_demo_test
    agent_agent_number_column_demo_test
    agent_agent_number_keys_demo_test
    agent_agent_operator_demo_test
    agent_agent_options_demo_test
    agent_agent_own_types_demo_test
    agent_agent_poll_rows_demo_test
    agent_agent_reads_demo_test
    agent_agent_reference_demo_test
    agent_agent_related_demo_test
    agent_agent_request_faults_demo_test
    agent_agent_round_trip_demo_test
    agent_agent_round_trip_seeded_demo_test
    agent_agent_rows_demo_test
    agent_agent_shared_field_demo_test
    agent_agent_shared_table_test
    agent_agent_start_faults_demo_test
    agent_agent_starts_demo_test
    agent_agent_text_demo_test
    agent_agent_unreadable_demo_test
    agent_agent_values_demo_test
    agent_agent_writes_demo_test)

# Sets `var` to the GoogleTest filter that leaves out the test suites of
# the listed files among FILES (test files of suite SUITE): "-" and one
# pattern per suite (a parameterised suite's tests carry its instance's
# prefix), or "*" when no file is listed.
function(orbisan_file_runs_filter var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUITE" "FILES")
  set(patterns)
  foreach(t ${arg_FILES})
    get_filename_component(stem ${t} NAME_WE)
    if(NOT ${arg_SUITE}_${stem} IN_LIST ORBISAN_FILE_RUNS_ONLY)
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY ORBISAN_FILE_RUNS_FOUND ${arg_SUITE}_${stem})
    file(STRINGS ${t} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    foreach(line ${lines})
      string(REGEX REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+),.*" "\\1" name "${line}")
      list(APPEND patterns "${name}.*" "*/${name}.*")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES patterns)
  if(patterns)
    string(JOIN ":" filter ${patterns})
    set(${var} "-${filter}" PARENT_SCOPE)
  else()
    set(${var} "*" PARENT_SCOPE)
  endif()
endfunction()

# Every listed file must exist: a renamed file fails the configuration
# instead of running its cases twice unnoticed.
function(orbisan_file_runs_finish)
  orbisan_listed_tests_found(ORBISAN_FILE_RUNS_ONLY ORBISAN_FILE_RUNS_FOUND "which is no test file")
endfunction()
