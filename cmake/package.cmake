# `cpack -G DEB` in a build directory packs what cmake/install.cmake installs, under /usr.
set(KAVREN_PACKAGE_MAINTAINER "kavren authors <authors@kavren.example>"
    CACHE STRING "Maintainer field of the Debian package (name <address>)")

set(CPACK_PACKAGE_NAME kavren)
set(CPACK_PACKAGE_CONTACT ${KAVREN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "keeps the FILES.BBS file lists of a bulletin-board system up to date")
set(CPACK_PACKAGE_DESCRIPTION
    "kavren visits every file area of a bulletin-board system that its area list\n\
names, reports the listed files that are gone (and, if told to, drops their\n\
entries) and appends an entry for every new file, described by its TIC\n\
announcement, the FILE_ID.DIZ of its archive, a DSC file or a default text.\n\
It runs from the nightly maintenance job. Two programs: kavren (long names,\n\
as the OS/2 build) and kavren-dos (8.3 names and 16-bit counts, as the DOS\n\
build).")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The archivers of the example archiver list.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "p7zip-full, unar")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)

# Debian's changelog of the package: one entry for this version, signed by the maintainer and
# dated by the configure run (or SOURCE_DATE_EPOCH, for a reproducible build).
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.Debian @ONLY CONTENT
"@CPACK_PACKAGE_NAME@ (@PROJECT_VERSION@-@CPACK_DEBIAN_PACKAGE_RELEASE@) unstable; urgency=medium

  * Package of @PROJECT_NAME@ @PROJECT_VERSION@, built with CPack.

 -- @KAVREN_PACKAGE_MAINTAINER@  @changelog_date@
")
add_compressed(debian_changelog ${PROJECT_BINARY_DIR}/debian/changelog.Debian)
install(FILES ${compressed_dir}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Lintian asks a first version to close the bug that asked Debian for the package.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/lintian-overrides @ONLY CONTENT
"# Built with CPack for local installation; not a Debian upload, so there is no ITP to close.
@CPACK_PACKAGE_NAME@: initial-upload-closes-no-bugs
")
install(FILES ${PROJECT_BINARY_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})
