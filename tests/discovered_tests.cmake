# Read by ctest after the tests that gtest_discover_tests found (`<target>_TESTS` of each
# target in qaltin_test_targets): the properties that follow from a test's name.
foreach(target IN LISTS qaltin_test_targets)
  foreach(test IN LISTS ${target}_TESTS)
    # The user's settings are looked at before the first test and after the last.
    set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED user_settings)
    string(TOLOWER "${test}" name)
    if(name MATCHES "libreoffice")
      set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK libreoffice)
    endif()
  endforeach()
endforeach()
