# Installs the build into a scratch prefix and compiles, links and runs the example consumer
# against it with nothing but the compiler and what `pkg-config --cflags --libs` prints for
# the two installed pkg-config files (named with PKG_CONFIG_SUFFIX, -qt6 for the Qt 6 build).
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
set(core settingswrapper${PKG_CONFIG_SUFFIX})
run(${PKG_CONFIG} --cflags --libs ${core} settingswrapper-storage${PKG_CONFIG_SUFFIX})
separate_arguments(flags UNIX_COMMAND "${output}")
run(${PKG_CONFIG} --variable=libdir ${core})
string(STRIP "${output}" libdir)
separate_arguments(sanitize_flags UNIX_COMMAND "${CXX_FLAGS}")

# The libraries sit outside the loader's search path: the program names their folder.
run(${CXX_COMPILER} -std=c++17 ${sanitize_flags} ${CONSUMER_SOURCE}/main.cpp ${flags}
    -Wl,-rpath,${libdir} -o ${WORK_DIR}/settings_consumer)
run(${WORK_DIR}/settings_consumer)
