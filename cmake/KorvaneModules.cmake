# korvane_area(FOLDER [NAME name] [FLAT] DEPENDS target...)
# One area is one folder: builds korvane_<name> (the folder's last component by default) from
# every C++ source below FOLDER (relative to the source root), or only from the folder itself
# with FLAT. Back ends for other systems live in win32/ folders and build only there.
function(korvane_area folder)
  cmake_parse_arguments(A "FLAT" "NAME" "DEPENDS" ${ARGN})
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
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVANE_TEST_ARTIFACTS=${PROJECT_BINARY_DIR}/artifacts" LABELS ${name})
endfunction()
