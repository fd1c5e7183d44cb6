# Installs the build into a scratch prefix, checks that every public header is installed, and
# configures, builds and runs the example consumer against the prefix with find_package.
# PACKAGE names the CMake package (SettingsWrapper, or SettingsWrapperQt6 for the Qt 6 build),
# INCLUDEDIR the folder of the installed headers. EMULATOR_FILE sets `emulator`, the cross
# build's emulator (empty natively); a cross build passes TOOLCHAIN_FILE, SYSROOT and
# PACKAGE_DIR_IN_PREFIX.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)
include(${EMULATOR_FILE})

set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/consumer)
file(REMOVE_RECURSE ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Each library installs the headers of its own file set; a public header that belongs to none
# would be missing from the package. OMITTED_HEADERS (comma-separated) are those of libraries
# that the build leaves out.
string(REPLACE "," ";" omitted "${OMITTED_HEADERS}")
foreach(header_dir IN ITEMS ${SOURCE_DIR}/include ${SOURCE_DIR}/zqtutil/include)
    file(GLOB_RECURSE headers RELATIVE ${header_dir} ${header_dir}/*.h)
    foreach(header IN LISTS headers)
        list(FIND omitted ${header} omitted_at)
        if(omitted_at EQUAL -1 AND NOT EXISTS ${prefix}/${INCLUDEDIR}/${header})
            message(FATAL_ERROR "the public header ${header} is not installed: add it to its "
                "library's HEADERS file set")
        endif()
    endforeach()
endforeach()

if(TOOLCHAIN_FILE)
    # The toolchain confines package searches to the sysroot; the package is named directly.
    set(locate -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DSETTINGSWRAPPER_SYSROOT=${SYSROOT}
        -D${PACKAGE}_DIR=${prefix}/${PACKAGE_DIR_IN_PREFIX})
else()
    set(locate -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
endif()
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${consumer_build} -G ${GENERATOR} ${locate}
    -DSETTINGSWRAPPER_PACKAGE=${PACKAGE}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}")
run(${CMAKE_COMMAND} --build ${consumer_build})
if(WINDOWS)
    # Windows finds a program's DLLs beside it, not beside the DLLs that need them.
    file(GLOB dlls ${prefix}/bin/*.dll)
    file(COPY ${dlls} DESTINATION ${consumer_build})
endif()
# No LD_LIBRARY_PATH: the installed library must find its siblings by itself.
run(${emulator} ${consumer_build}/settings_consumer${EXE_SUFFIX})
