# What `cmake --install` puts on a sysop's machine: the two programs, their manual page and the
# example files to start a board from. Nothing of the tests is installed.
include(GNUInstallDirs)

install(TARGETS kavren kavren-dos RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# One page serves both programs; kavren-dos(1) is a link to it, as Debian prefers to a .so page.
set(manual_page ${PROJECT_SOURCE_DIR}/doc/kavren.1)
file(CREATE_LINK kavren.1 ${PROJECT_BINARY_DIR}/kavren-dos.1 SYMBOLIC)
install(FILES ${manual_page} ${PROJECT_BINARY_DIR}/kavren-dos.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES examples/new-board/README examples/new-board/kavren.cfg
              examples/new-board/kavren.lst examples/kavren.arc
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

if(KAVREN_TESTS)
  add_test(NAME manual_page COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-manual.sh ${manual_page})
  set_tests_properties(manual_page PROPERTIES SKIP_RETURN_CODE 77)
endif()
