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
install(FILES data/kavo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# For servers: the user copies them to ~/.config/systemd/user/ (see the README).
install(FILES data/kavo-once.service data/kavo-once.timer
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kavo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavo)
set(CPACK_PACKAGE_VENDOR "The KAVO developers")
set(CPACK_PACKAGE_CONTACT "The KAVO developers <kavo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download scheduler for web pages and their pictures")
set(CPACK_PACKAGE_DESCRIPTION
    "KAVO keeps a list of scheduled downloads and, at each due hour, fetches the page,\n\
saves it to its target and saves the pictures it links to beside it. A drop bar\n\
shows the progress and takes links dragged from a browser.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.example.org/kavo")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
include(CPack)
