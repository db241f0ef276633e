# The Windows build: kavren.exe (the `kavren` behaviour) on the Win32 half of the host layer, and
# its unit tests, built with GoogleTest from its sources (GTEST_SOURCE_DIR) since no Windows
# GoogleTest is installed.

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
# Debian has no libarchive for mingw-w64: kavren.exe has no built-in archive reader (its half's
# archive_reading.cpp says so).

add_executable(kavren src/run/main.cpp ${long_names_build})
target_link_libraries(kavren PRIVATE kavren_core)

if(KAVREN_TESTS)
  set(GTEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources")
  add_library(gtest_windows STATIC ${GTEST_SOURCE_DIR}/src/gtest-all.cc
                                   ${GTEST_SOURCE_DIR}/src/gtest_main.cc)
  target_include_directories(gtest_windows SYSTEM PUBLIC ${GTEST_SOURCE_DIR}/include
                             PRIVATE ${GTEST_SOURCE_DIR})
  target_compile_options(gtest_windows PRIVATE -w)

  # The tests of shared code that need no POSIX host (no archiver, no shell, no kavren-dos, no
  # POSIX path), and the Win32 half's own.
  file(GLOB win32_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/host/win32/*_test.cpp)
  set(portable_tests ${test_sources})
  list(FILTER portable_tests INCLUDE REGEX
       "/tests/(base|config|intake|run)/|/host/reading_test|/filesbbs/line_reader_test")
  list(FILTER portable_tests EXCLUDE REGEX "/example_settings_test\\.cpp$")
  set(test_support ${PROJECT_SOURCE_DIR}/tests/support/scratch.cpp)
  set(gtest_main gtest_windows)
  set(test_executables kavren)
  add_test_suite(kavren_tests ${long_names_build} ${portable_tests} ${win32_tests})
endif()
