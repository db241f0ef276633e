# The Windows build: kavren.exe (the `kavren` behaviour) on the Win32 host layer, and its unit
# tests, built with GoogleTest from its sources (GTEST_SOURCE_DIR) since no Windows GoogleTest
# is installed.

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
list(FILTER core_sources EXCLUDE REGEX "/src/platform/posix_[a-z0-9_]+\\.cpp$")
# Debian has no libarchive for mingw-w64: kavren.exe has no built-in archive reader.
list(FILTER core_sources EXCLUDE REGEX "/src/platform/archive_reading\\.cpp$")

add_library(kavren_core STATIC ${core_sources})
target_include_directories(kavren_core PUBLIC ${PROJECT_SOURCE_DIR}/src
                                              ${PROJECT_BINARY_DIR}/generated)
add_executable(kavren src/run/main.cpp ${long_names_build})
target_link_libraries(kavren PRIVATE kavren_core)

if(KAVREN_TESTS)
  set(GTEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources")
  add_library(gtest_windows STATIC ${GTEST_SOURCE_DIR}/src/gtest-all.cc
                                   ${GTEST_SOURCE_DIR}/src/gtest_main.cc)
  target_include_directories(gtest_windows SYSTEM PUBLIC ${GTEST_SOURCE_DIR}/include
                             PRIVATE ${GTEST_SOURCE_DIR})
  target_compile_options(gtest_windows PRIVATE -w)

  # The tests of shared code that need no POSIX host, and the Win32 host's own.
  file(GLOB win32_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/platform/win32_*_test.cpp)
  set(portable_tests
    tests/intake/cleanup_test.cpp
    tests/intake/description_list_test.cpp
    tests/intake/dsc_reader_test.cpp
    tests/intake/tic_reader_test.cpp
    tests/lists/board_lists_test.cpp
    tests/base/collection_test.cpp
    tests/platform/reading_test.cpp
    tests/base/text_test.cpp
    tests/run/command_line_test.cpp
    tests/run/companions_test.cpp
    tests/config/settings_test.cpp
    tests/config/token_reader_test.cpp)
  add_executable(kavren_tests ${portable_tests} ${win32_tests} tests/support/scratch.cpp
                              ${long_names_build})
  target_include_directories(kavren_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(kavren_tests PRIVATE kavren_core gtest_windows)
  target_compile_definitions(kavren_tests PRIVATE
    KAVREN_EXE="$<TARGET_FILE:kavren>" KAVREN_DOS_EXE="" KAVREN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
