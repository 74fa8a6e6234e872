# What `cmake --install` puts in place beside the programs (each program's own
# CMakeLists installs its binary), and the Debian package made of it by
# `cpack -G DEB` (scripts/package).

include(GNUInstallDirs)

# Manual pages with the version of project(), compressed as Debian wants them.
set(MAN_PAGES ${CMAKE_SOURCE_DIR}/man/velmora.1)
if(VELMORA_TOOLS)
  list(APPEND MAN_PAGES
    ${CMAKE_SOURCE_DIR}/man/velmora-chart.1
    ${CMAKE_SOURCE_DIR}/man/velmora-gedcom.1
    ${CMAKE_SOURCE_DIR}/man/velmora-site.1
  )
endif()
set(COMPRESSED_MAN_PAGES)
foreach(page ${MAN_PAGES})
  get_filename_component(name ${page} NAME)
  set(made ${CMAKE_BINARY_DIR}/man/${name})
  set(out ${made}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DOUT=${made} -DVERSION=${PROJECT_VERSION}
            -P ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
    COMMAND gzip -9n -c ${made} > ${out}
    DEPENDS ${page} ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake VERBATIM)
  list(APPEND COMPRESSED_MAN_PAGES ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${COMPRESSED_MAN_PAGES})
install(FILES ${COMPRESSED_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Bash completion of the tools where bash-completion looks for it: its
# completionsdir below our prefix when pkg-config knows bash-completion. One
# script, made by completions/, serves every tool; bash-completion loads it
# by any name.
if(VELMORA_TOOLS)
  set(BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_get_variable(bash_completion_prefix bash-completion prefix)
    pkg_get_variable(bash_completion_dir bash-completion completionsdir)
    if(bash_completion_prefix AND bash_completion_dir MATCHES "^${bash_completion_prefix}/(.+)$")
      set(BASH_COMPLETION_DIR ${CMAKE_MATCH_1})
    endif()
  endif()
  foreach(program velmora-gedcom velmora-chart velmora-site)
    install(FILES ${VELMORA_COMPLETION} DESTINATION ${BASH_COMPLETION_DIR} RENAME ${program})
  endforeach()
endif()

install(FILES ${CMAKE_SOURCE_DIR}/packaging/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/velmora)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/family.ged DESTINATION ${DOC_DIR}/examples)
set(CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${CHANGELOG}
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CHANGELOG})
install(FILES ${CHANGELOG} DESTINATION ${DOC_DIR})

# The Debian package: velmora_<version>_<arch>.deb, its dependencies found by
# dpkg-shlibdeps in the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The VELMORA developers <velmora@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "genealogy program for the terminal")
set(CPACK_PACKAGE_DESCRIPTION "VELMORA keeps up to 90 family trees of people and marriages in plain text
files. Trees are walked on a tree browser, edited in forms, searched and
listed to the screen or a printer, in an 80x25 area of any terminal.

velmora-gedcom moves trees to and from GEDCOM files of other genealogy
programs. An example family to import is in /usr/share/doc/velmora/examples.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
