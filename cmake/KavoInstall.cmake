# What `cmake --install` puts on the machine and how scripts/package wraps it
# into a Debian package. Every path is relative to the prefix, so the same tree
# installs under /usr/local from source and under /usr from the package.
include(GNUInstallDirs)

install(TARGETS kavo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kavo-windows RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/kavo)
install(FILES data/org.example.Kavo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/org.example.Kavo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/org.example.Kavo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man page and the changelog go in compressed, as Debian wants them. gzip -n
# leaves the file name and time out, so the same text gives the same bytes.
# kavo depends on them: a build of kavo alone (scripts/package) can install.
find_program(KAVO_GZIP gzip REQUIRED)
set(KAVO_COMPRESSED)
foreach(source data/kavo.1 data/changelog)
  cmake_path(GET source FILENAME name)
  set(compressed ${CMAKE_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/compressed/${name}
    COMMAND ${KAVO_GZIP} -9nf ${CMAKE_BINARY_DIR}/compressed/${name}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND KAVO_COMPRESSED ${compressed})
endforeach()
add_custom_target(kavo-compressed ALL DEPENDS ${KAVO_COMPRESSED})
add_dependencies(kavo kavo-compressed)
install(FILES ${CMAKE_BINARY_DIR}/compressed/kavo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/compressed/changelog.gz data/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The systemd user units for servers, where systemd looks for them under either
# prefix (/usr/lib/systemd/user, /usr/local/lib/systemd/user). Installed, not
# enabled: `systemctl --user enable --now kavo-once.timer` turns the timer on.
# ExecStart needs kavo's absolute path, and the prefix is known only when
# installing (--prefix, DESTDIR, the package's /usr), so the service is written
# then, into the build folder, and installed from there.
install(CODE "
  cmake_path(APPEND CMAKE_INSTALL_PREFIX \"${CMAKE_INSTALL_BINDIR}\" OUTPUT_VARIABLE KAVO_FULL_BINDIR)
  configure_file(\"${CMAKE_SOURCE_DIR}/data/kavo-once.service.in\"
                 \"${CMAKE_BINARY_DIR}/units/kavo-once.service\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/units/kavo-once.service data/kavo-once.timer
        DESTINATION lib/systemd/user)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavo)
set(CPACK_PACKAGE_VENDOR "The KAVO developers")
set(CPACK_PACKAGE_CONTACT "The KAVO developers <kavo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download scheduler for web pages and their pictures")
set(CPACK_PACKAGE_DESCRIPTION
    "KAVO keeps a list of scheduled downloads and, at each due hour,\n\
fetches the page, saves it to its target and saves the pictures it links\n\
to beside it. A drop bar shows the progress and takes links dragged from\n\
a browser.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.example.org/kavo")
# cpack installs with this prefix into its staging folder (by DESTDIR), so the
# service's ExecStart says /usr/bin/kavo.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
include(CPack)
