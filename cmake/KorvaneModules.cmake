# korvane_module(NAME DIRS dir... [RECURSE] [EXCLUDE regex] DEPENDS target...)
# Builds korvane_NAME from the C++ sources found in the given folders (relative to the
# source root). An area without sources yet is an interface library with the same links.
function(korvane_module name)
  cmake_parse_arguments(M "RECURSE" "EXCLUDE" "DIRS;DEPENDS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS M_DIRS)
    if(M_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.h")
    else()
      file(GLOB found CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.h")
    endif()
    list(APPEND sources ${found})
  endforeach()
  # platform back ends for other systems live in win32/ folders and build only there
  if(NOT WIN32)
    list(FILTER sources EXCLUDE REGEX "/win32/")
  endif()
  if(M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${M_EXCLUDE}")
  endif()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  set(target korvane_${name})
  if(cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPENDS})
    target_compile_definitions(${target} PUBLIC
      KORVANE_VERSION_TEXT="${KORVANE_VERSION_TEXT}"
      KORVANE_BUILD_NUMBER="${KORVANE_BUILD_NUMBER}"
      KORVANE_COMPANY_NAME="${KORVANE_COMPANY_NAME}")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPENDS})
    target_compile_definitions(${target} INTERFACE
      KORVANE_VERSION_TEXT="${KORVANE_VERSION_TEXT}"
      KORVANE_BUILD_NUMBER="${KORVANE_BUILD_NUMBER}"
      KORVANE_COMPANY_NAME="${KORVANE_COMPANY_NAME}")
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
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVANE_TEST_ARTIFACTS=${PROJECT_BINARY_DIR}/artifacts" LABELS ${name})
endfunction()
