# korvane_area(FOLDER [NAME name] [FLAT] [QML_MODULE uri] DEPENDS target...)
# One area is one folder: builds korvane_<name> (the folder's last component by default) from
# every C++ source below FOLDER (relative to the source root), or only from the folder itself
# with FLAT. Back ends for other systems live in win32/ folders and build only there.
# QML_MODULE makes the library the backing target of the QML module `uri` (korvane_qml_module).
function(korvane_area folder)
  cmake_parse_arguments(A "FLAT" "NAME;QML_MODULE" "DEPENDS" ${ARGN})
  if(A_NAME)
    set(name ${A_NAME})
  else()
    get_filename_component(name ${folder} NAME)
  endif()
  if(A_FLAT)
    file(GLOB sources CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/*.h")
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/*.h")
  endif()
  if(NOT WIN32)
    list(FILTER sources EXCLUDE REGEX "/win32/")
  endif()
  set(target korvane_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPENDS})
  if(A_QML_MODULE)
    if(A_FLAT)
      korvane_qml_module(${target} ${A_QML_MODULE} ${folder} FLAT)
    else()
      korvane_qml_module(${target} ${A_QML_MODULE} ${folder})
    endif()
  endif()
endfunction()

# korvane_qml_module(TARGET URI FOLDER [FLAT])
# Makes the static library TARGET the backing target of the QML module URI, version 1.0: the C++
# types of its headers marked QML_ELEMENT, QML_NAMED_ELEMENT, QML_SINGLETON… and every .qml file
# below FOLDER (only FOLDER itself with FLAT), all in one directory of the module
# (qrc:/qt/qml/Korvane/<Name>/<File>.qml and <build>/qml/Korvane/<Name>/), so a file finds the
# others of its module without an import. The generated static plugin, korvane_<name>plugin, is
# linked into the application library (app/CMakeLists.txt), which imports it at load time.
# The Qt Quick Controls style (app/common/controls/style) is a module of its own, Korvane.Style.
function(korvane_qml_module target uri folder)
  cmake_parse_arguments(M "FLAT" "" "" ${ARGN})
  if(M_FLAT)
    file(GLOB qml_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.qml")
  else()
    file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.qml")
  endif()
  list(FILTER qml_files EXCLUDE REGEX "/controls/style/")
  foreach(file IN LISTS qml_files)
    get_filename_component(file_name ${file} NAME)
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${file_name})
  endforeach()
  # the generated registration includes each declaring header by its file name
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.h")
  set(header_dirs)
  foreach(header IN LISTS headers)
    file(STRINGS ${header} declares REGEX "QML_(ELEMENT|NAMED_ELEMENT|FOREIGN|ANONYMOUS|VALUE_TYPE)")
    if(declares)
      get_filename_component(header_dir ${header} DIRECTORY)
      list(APPEND header_dirs ${header_dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES header_dirs)
  target_include_directories(${target} PRIVATE ${header_dirs})
  string(REPLACE "." "/" module_path ${uri})
  qt_add_qml_module(${target}
    URI ${uri}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    ${KORVANE_QML_CACHEGEN_ARG}
    OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/${module_path}
    # the base types of the C++ types (QQuickItem, QAbstractListModel…), for the tools
    DEPENDENCIES QtQuick
    QML_FILES ${qml_files})
  korvane_qml_compilation(${target})
  set_property(GLOBAL APPEND PROPERTY KORVANE_QML_PLUGINS ${target}plugin)
endfunction()

# korvane_qml_compilation(target): how qmlcachegen compiles the QML files of a module's target
# (byte code only with KORVANE_QML_BYTECODE_ONLY); called after its qt_add_qml_module
function(korvane_qml_compilation target)
  if(KORVANE_QML_CACHEGEN AND KORVANE_QML_BYTECODE_ONLY)
    set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
  endif()
endfunction()

# korvane_test(NAME SOURCES_DIR dir DEPENDS target...)
# One GoogleTest executable per test folder; each test case is registered with CTest.
function(korvane_test name)
  cmake_parse_arguments(T "" "DIR" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*.h")
  list(FILTER sources EXCLUDE REGEX "/fixtures/|/qml/")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${T_DEPENDS} korvane_test_support GTest::gtest GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    KORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KORVANE_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/fixtures"
    KORVANE_BUILD_DIR="${PROJECT_BINARY_DIR}")
  # one value per property: a list value (A;B) would be split into further property names, and the
  # properties after it (the label) would be lost
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "KORVANE_TEST_ARTIFACTS=set:${PROJECT_BINARY_DIR}/artifacts"
               LABELS ${name})
endfunction()
