# What `cmake --install` puts on a sysop's machine: the two programs, their manual page, the
# licence and the example files to start a board from. Nothing of the tests is installed.
include(GNUInstallDirs)

install(TARGETS kavren kavren-dos RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Builds <binary dir>/compressed/<name of source>.gz as Debian wants manual pages and changelogs:
# gzip -9n, without name or time stamp, so that two builds give the same bytes.
set(compressed_dir ${PROJECT_BINARY_DIR}/compressed)
file(MAKE_DIRECTORY ${compressed_dir})
function(add_compressed target source)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${compressed_dir}/${name}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${compressed_dir}/${name}
                     COMMAND gzip -9nf ${compressed_dir}/${name}
                     DEPENDS ${source} VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${compressed_dir}/${name}.gz)
endfunction()

# One page serves both programs; kavren-dos(1) is a link to it, as Debian prefers to a .so page.
set(manual_page ${PROJECT_SOURCE_DIR}/doc/kavren.1)
add_compressed(manual_page_gz ${manual_page})
file(CREATE_LINK kavren.1.gz ${compressed_dir}/kavren-dos.1.gz SYMBOLIC)
install(FILES ${compressed_dir}/kavren.1.gz ${compressed_dir}/kavren-dos.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence in the machine-readable form Debian reads (copyright-format 1.0), made from
# LICENSE so that its terms stand in one place.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
set(copyright_holders ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*\n(Permission )" "\\1" licence_terms "${licence}")
string(STRIP "${licence_terms}" licence_terms)
string(REGEX REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REGEX REPLACE "\n" "\n " licence_terms "${licence_terms}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @PROJECT_NAME@

Files: *
Copyright: @copyright_holders@
License: Expat
 @licence_terms@
")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(FILES examples/new-board/README examples/new-board/kavren.cfg
              examples/new-board/kavren.lst examples/kavren.arc
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The nightly run of one board, to copy into /etc: installed as examples, enabled by nobody.
set(service_units ${PROJECT_SOURCE_DIR}/examples/systemd/kavren.service
                  ${PROJECT_SOURCE_DIR}/examples/systemd/kavren.timer)
install(FILES ${service_units} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/systemd)
install(FILES examples/cron.d/kavren DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/cron.d)

if(KAVREN_TESTS)
  add_test(NAME manual_page COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-manual.sh ${manual_page})
  set_tests_properties(manual_page PROPERTIES SKIP_RETURN_CODE 77)
  add_test(NAME service_units
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-service-files.sh ${service_units})
  set_tests_properties(service_units PROPERTIES SKIP_RETURN_CODE 77)
endif()
