# Installs the build into a scratch prefix, then configures and builds the Widgets example
# against it with find_package and runs the example's own test (QTest under Qt's offscreen
# platform, with the installed settingsctl changing the file while the dialog is open).
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

set(prefix ${WORK_DIR}/prefix)
set(example_build ${WORK_DIR}/preferences)
file(REMOVE_RECURSE ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${EXAMPLE_SOURCE} -B ${example_build} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix} -DBUILD_TESTING=ON
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}")
run(${CMAKE_COMMAND} --build ${example_build})
if(CXX_FLAGS MATCHES "address")
    # The suppressions match a frame inside Qt, which has no frame pointers: full stacks.
    set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:fast_unwind_on_malloc=0")
    set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/offscreen_leaks.supp")
endif()
run(${CMAKE_CTEST_COMMAND} --test-dir ${example_build} --output-on-failure)
