# `cpack -G DEB` in a build directory packs what cmake/install.cmake installs, under /usr.
set(KAVREN_PACKAGE_MAINTAINER
    "kavren maintainers <maintainers@users.noreply.c-seed-c3678652.example>"
    CACHE STRING "Maintainer field of the Debian package")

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
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "unzip, p7zip-full, unar")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
