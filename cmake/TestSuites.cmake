# Run by CTest as it starts (see veltrin_test_suites in VeltrinTargets.cmake): registers a test program's
# cases one suite per process, and the cases of the suites named in suites_separate one per process.
# Starting a test program costs far more than most of its cases (the toolkit, fonts, and under the
# sanitizers their shadow memory), so a suite shares one start. The program's list is read again only
# when the program or its registration changed.
#
# Set by the includer: suites_program, suites_file, suites_registration, suites_working_dir,
# suites_separate (a list), suites_properties (a list of property names and values).
if(NOT EXISTS "${suites_program}")
  get_filename_component(missing "${suites_program}" NAME)
  add_test("${missing}_NOT_BUILT" "${missing}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${suites_file}" OR "${suites_program}" IS_NEWER_THAN "${suites_file}"
   OR "${suites_registration}" IS_NEWER_THAN "${suites_file}")
  execute_process(COMMAND "${suites_program}" --gtest_list_tests
                  WORKING_DIRECTORY "${suites_working_dir}"
                  TIMEOUT 120
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${suites_program} failed (${result}):\n${listing}\n${errors}")
  endif()

  set(properties "")
  foreach(item IN LISTS suites_properties)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  set(script "")
  macro(register name filter)
    string(APPEND script "add_test([==[${name}]==] [==[${suites_program}]==] [==[--gtest_filter=${filter}]==])\n"
                         "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${suites_working_dir}]==]"
                         "${properties})\n")
  endmacro()

  # A parameter's printed value may hold a ';', which would split a line in two.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  set(registered "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      # "Suite." or "Instance/Suite.  # TypeParam = ..."; anything else the program printed has no cases.
      set(suite "${CMAKE_MATCH_1}")
    elseif(NOT suite STREQUAL "" AND line MATCHES "^  ([^ ]+)")
      set(test "${CMAKE_MATCH_1}")
      list(FIND suites_separate "${suite}" separate)
      if(separate GREATER -1)
        register("${suite}.${test}" "${suite}.${test}")
      elseif(NOT suite STREQUAL registered)
        register("${suite}" "${suite}.*")
        set(registered "${suite}")
      endif()
    endif()
  endforeach()
  file(WRITE "${suites_file}" "${script}")
endif()
include("${suites_file}")
