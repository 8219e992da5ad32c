# Sourced by the build and test scripts: build and test jobs, one per processor unless the caller
# set its own (the presets pin no job count; a local CMakeUserPresets.json may).
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
