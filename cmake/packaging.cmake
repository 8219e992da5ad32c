# Installation and the Debian package (`cpack -G DEB` in the build folder):
#   /usr/lib/korvane/korvane, korvane-cli and data/app.so  (the runner finds data/ beside itself)
#   /usr/bin/korvane, /usr/bin/korvane-cli                  (links to the above)
#   the desktop entry and the icon.
if(WIN32)
  # the installer for Windows (NSIS or WiX): cmake/packaging_windows.cmake
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_windows.cmake)
  return()
endif()
if(NOT UNIX OR APPLE)
  return()
endif()

set(KORVANE_INSTALL_DIR lib/korvane)
install(TARGETS korvane korvane-cli RUNTIME DESTINATION ${KORVANE_INSTALL_DIR})
install(TARGETS app LIBRARY DESTINATION ${KORVANE_INSTALL_DIR}/data)

set(command_links ${PROJECT_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${command_links})
foreach(command korvane korvane-cli)
  file(CREATE_LINK ../${KORVANE_INSTALL_DIR}/${command} ${command_links}/${command} SYMBOLIC)
  install(FILES ${command_links}/${command} DESTINATION bin)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/runner/linux/korvane.desktop DESTINATION share/applications)
install(FILES ${KORVANE_ICON_PNG} DESTINATION share/icons/hicolor/256x256/apps)
install(FILES ${PROJECT_SOURCE_DIR}/assets/logo.svg DESTINATION share/icons/hicolor/scalable/apps RENAME korvane.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION "${KORVANE_VERSION_TEXT}+${KORVANE_BUILD_NUMBER}")
set(CPACK_PACKAGE_VENDOR "${KORVANE_COMPANY_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVANE_COMPANY_NAME}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# libraries from the binaries; the QML modules the views import are found only at run time
find_program(KORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KORVANE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-dialogs, qml6-module-qt-labs-folderlistmodel, qml6-module-qtqml-workerscript, qml6-module-qtcore, qml6-module-qt5compat-graphicaleffects")
include(CPack)
