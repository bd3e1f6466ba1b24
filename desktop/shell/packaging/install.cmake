# Installation and the Debian package: the shell, its .desktop entry (which claims the `corva`
# link scheme) and its icons. `cpack -G DEB` in the build folder makes the .deb.
include(GNUInstallDirs)

set(corvane_icons_dir ${CMAKE_CURRENT_SOURCE_DIR}/icons)
set(corvane_hicolor_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/com.corva.desktop.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(icon IN ITEMS "32x32:32x32.png" "128x128:128x128.png" "256x256:128x128@2x.png")
  string(REPLACE ":" ";" icon_parts "${icon}")
  list(GET icon_parts 0 icon_size)
  list(GET icon_parts 1 icon_file)
  install(FILES ${corvane_icons_dir}/${icon_file}
          DESTINATION ${corvane_hicolor_dir}/${icon_size}/apps RENAME com.corva.desktop.png)
endforeach()

if(NOT CORVANE_TEST_TRUST_CERT STREQUAL "")
  message(WARNING "This build trusts a test certificate; do not ship packages made from it.")
endif()

set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Corvane desktop shell")
set(CPACK_PACKAGE_DESCRIPTION
    "Puts the Corvane web workspace into a window of its own, with a secure store in the desktop keyring and corva:// links.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvane maintainers <maintainers@corva.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libgtk-3-0, libwebkit2gtk-4.1-0, libsecret-1-0, libbrotli1, libicu72, libsoup-3.0-0, glib-networking")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
