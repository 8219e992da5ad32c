# Installation and the installer on Windows (docs/windows.md, "Package"):
#   <prefix>\korvane.exe, korvane-cli.exe, the Qt libraries and plugins (windeployqt) and the
#   libraries of the other packages beside them; <prefix>\data\app.dll (the runner finds data\
#   beside itself); the fonts' licence under licenses\.
# `cpack -G NSIS` (or `-G WIX`) in the build folder makes the installer, with a Start menu entry
# for korvane.exe and an uninstaller.

install(TARGETS korvane korvane-cli RUNTIME DESTINATION .)
install(TARGETS app RUNTIME DESTINATION data LIBRARY DESTINATION data)
if(MSVC)
  # the program databases: stack traces in error screens and crash reports name functions and lines
  install(FILES $<TARGET_PDB_FILE:korvane> $<TARGET_PDB_FILE:korvane-cli> DESTINATION . OPTIONAL)
  install(FILES $<TARGET_PDB_FILE:app> DESTINATION data OPTIONAL)
endif()
# the DLLs of the packages the programs link (QCoro, libzip, zlib, …; Qt's come again below)
install(CODE "
  set(korvane_dlls \"$<TARGET_RUNTIME_DLLS:app>;$<TARGET_RUNTIME_DLLS:korvane-cli>\")
  list(REMOVE_ITEM korvane_dlls \"\")
  list(REMOVE_DUPLICATES korvane_dlls)
  if(korvane_dlls)
    file(INSTALL \${korvane_dlls} DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
  endif()")
install(FILES ${PROJECT_SOURCE_DIR}/third_party/fonts/LICENSE ${PROJECT_SOURCE_DIR}/third_party/fonts/README.md
  DESTINATION licenses/fonts)

# windeployqt: the Qt libraries, platform and other plugins, and the QML modules the views import
# (found by scanning the QML sources) into the installation folder
if(TARGET Qt6::windeployqt)
  get_target_property(KORVANE_WINDEPLOYQT Qt6::windeployqt IMPORTED_LOCATION)
endif()
if(NOT KORVANE_WINDEPLOYQT)
  # beside qmake: bin\ of an installed Qt, tools\Qt6\bin\ of vcpkg's
  find_program(KORVANE_WINDEPLOYQT windeployqt
    HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} ${QT6_INSTALL_PREFIX}/tools/Qt6/bin)
endif()
if(NOT KORVANE_WINDEPLOYQT)
  message(WARNING "windeployqt not found: `cmake --install` will not put the Qt libraries beside korvane.exe")
else()
  install(CODE "
    execute_process(
      COMMAND \"${KORVANE_WINDEPLOYQT}\" --release --no-system-d3d-compiler
              --qmldir \"${PROJECT_SOURCE_DIR}/app\" --dir \"\${CMAKE_INSTALL_PREFIX}\"
              \"\${CMAKE_INSTALL_PREFIX}/korvane.exe\" \"\${CMAKE_INSTALL_PREFIX}/korvane-cli.exe\"
              \"\${CMAKE_INSTALL_PREFIX}/data/app.dll\"
      RESULT_VARIABLE korvane_deploy_result)
    if(NOT korvane_deploy_result EQUAL 0)
      message(FATAL_ERROR \"windeployqt failed: \${korvane_deploy_result}\")
    endif()")
endif()

set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "${KORVANE_COMPANY_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# the installers take a numeric version: major.minor.patch.build
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "korvane")
set(CPACK_PACKAGE_FILE_NAME "korvane-${KORVANE_VERSION_TEXT}+${KORVANE_BUILD_NUMBER}-win64")
# the Start menu entry: korvane.exe, titled "korvane"
set(CPACK_PACKAGE_EXECUTABLES korvane korvane)
set(CPACK_STRIP_FILES OFF)
if(NOT CPACK_GENERATOR)
  set(CPACK_GENERATOR NSIS)
endif()

set(CPACK_NSIS_PACKAGE_NAME "korvane")
set(CPACK_NSIS_DISPLAY_NAME "korvane ${KORVANE_VERSION_TEXT}")
set(CPACK_NSIS_MUI_ICON "${KORVANE_ICON_ICO}")
set(CPACK_NSIS_MUI_UNIICON "${KORVANE_ICON_ICO}")
set(CPACK_NSIS_INSTALLED_ICON_NAME "korvane.exe")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_MUI_FINISHPAGE_RUN "korvane.exe")

# WiX: the upgrade code stays the same for every version, so a new installer replaces the old
set(CPACK_WIX_UPGRADE_GUID "6E1C2B0A-5D3F-4E8B-9A47-2C1F0B7D3E51")
set(CPACK_WIX_PRODUCT_ICON "${KORVANE_ICON_ICO}")
set(CPACK_WIX_PROGRAM_MENU_FOLDER "korvane")
include(CPack)
