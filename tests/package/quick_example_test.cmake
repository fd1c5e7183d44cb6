# Installs the build into a scratch prefix, then configures and builds the Qt Quick example
# against it with find_package and runs the example's own test (QTest under Qt's offscreen
# platform), with the installed QML module found through the import path that docs/qml.md names.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

set(prefix ${WORK_DIR}/prefix)
set(example_build ${WORK_DIR}/quick)
file(REMOVE_RECURSE ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${EXAMPLE_SOURCE} -B ${example_build} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix} -DBUILD_TESTING=ON
    -DQT_MAJOR_VERSION=${QT_MAJOR_VERSION}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}")
run(${CMAKE_COMMAND} --build ${example_build})
set(ENV{QML2_IMPORT_PATH} ${prefix}/${QML_DIR})
set(ENV{QML_IMPORT_PATH} ${prefix}/${QML_DIR})
run(${CMAKE_CTEST_COMMAND} --test-dir ${example_build} --output-on-failure)
