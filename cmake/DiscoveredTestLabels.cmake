# gtest_discover_tests writes each property's value unquoted into the file that adds the tests,
# so a list of labels ("e2e;fault") reaches CTest as separate words, only the first stays a label
# and the words after it are taken for property names. fluid_label_discovered_tests gives the
# tests of a discovery (its TEST_LIST variable) their labels from a file of its own, which CTest
# reads after the discovery's: call it after gtest_discover_tests, in the same directory.
function(fluid_label_discovered_tests test_list labels)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${test_list}_labels.cmake)
  file(WRITE ${file}
       "if(${test_list})\n"
       "  set_tests_properties(\${${test_list}} PROPERTIES LABELS \"${labels}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
