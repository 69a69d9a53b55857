# Shared compile settings for every Vantrel target.
function(vantrel_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(VANTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
endfunction()

# vantrel_library(<name>
#   SOURCES ...            library sources (headers may be listed for moc)
#   DEPS ...               public link dependencies
#   TESTS ...              test sources; builds <name>_tests, registered with CTest
#   TEST_DEPS ...          extra link dependencies of the tests
#   GUI_TESTS              tests get a QApplication (offscreen) instead of QCoreApplication
# )
function(vantrel_library name)
  cmake_parse_arguments(ARG "GUI_TESTS" "" "SOURCES;DEPS;TESTS;TEST_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vantrel_compile_options(${name})
  if(ARG_TESTS)
    add_executable(${name}_tests ${ARG_TESTS})
    if(ARG_GUI_TESTS)
      set(main vantrel_test_main_gui)
    else()
      set(main vantrel_test_main)
    endif()
    target_link_libraries(${name}_tests PRIVATE ${name} ${main} ${ARG_TEST_DEPS} GTest::gmock)
    vantrel_compile_options(${name}_tests)
    gtest_discover_tests(${name}_tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VANTREL_BUILD_DIR=${CMAKE_BINARY_DIR};VANTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                 TIMEOUT 120)
  endif()
endfunction()
