# Installs a Qt 5 build (QT5_BUILD_DIR) and this Qt 6 build (BUILD_DIR) into one scratch
# prefix and checks that they live side by side: no file of one is a file of the other, nothing
# of the Qt 5 install changes when the Qt 6 build is installed over it, and the example consumer
# builds and runs against each package from that prefix, as does each build's tool.
# TOOLS: the tools' paths in a prefix (Qt 5's, then Qt 6's); CXX_FLAGS: for the Qt 6 consumer.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)

file(REMOVE_RECURSE ${WORK_DIR})

# files_in(<prefix> <out>): the files under <prefix>, relative to it.
function(files_in prefix out)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
    list(SORT files)
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# Each install on its own: what each build installs.
run(${CMAKE_COMMAND} --install ${QT5_BUILD_DIR} --prefix ${WORK_DIR}/qt5-alone)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/qt6-alone)
files_in(${WORK_DIR}/qt5-alone qt5_files)
files_in(${WORK_DIR}/qt6-alone qt6_files)
foreach(file IN LISTS qt5_files)
    if(file IN_LIST qt6_files)
        message(FATAL_ERROR "both builds install ${file}")
    endif()
endforeach()

# Both into one prefix, Qt 5 first: every Qt 5 file stays as it was, and the prefix holds both.
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${QT5_BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file IN LISTS qt5_files)
    file(SHA256 ${WORK_DIR}/qt5-alone/${file} alone)
    file(SHA256 ${prefix}/${file} together)
    if(NOT alone STREQUAL together)
        message(FATAL_ERROR "installing the Qt 6 build changed ${file} of the Qt 5 build")
    endif()
endforeach()
files_in(${prefix} both_files)
set(expected ${qt5_files} ${qt6_files})
list(SORT expected)
if(NOT both_files STREQUAL expected)
    message(FATAL_ERROR "the shared prefix holds other files than the two installs:\n"
        "${both_files}\nexpected:\n${expected}")
endif()

# Each package from the shared prefix, with the same application code.
foreach(package IN ITEMS SettingsWrapper SettingsWrapperQt6)
    set(consumer ${WORK_DIR}/consumer-${package})
    set(flags "")
    if(package STREQUAL "SettingsWrapperQt6")
        set(flags "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}")
    endif()
    run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${consumer} -G ${GENERATOR}
        -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
        -DSETTINGSWRAPPER_PACKAGE=${package} ${flags})
    file(STRINGS ${consumer}/CMakeCache.txt found REGEX "^${package}_DIR:")
    if(NOT found MATCHES "=${prefix}/")
        message(FATAL_ERROR "the consumer of ${package} found it elsewhere: ${found}")
    endif()
    run(${CMAKE_COMMAND} --build ${consumer})
    run(${consumer}/settings_consumer)
endforeach()
foreach(tool IN LISTS TOOLS)
    run(${prefix}/${tool} encode --type int 1)
    if(NOT output STREQUAL "01000000\n")
        message(FATAL_ERROR "${tool} from the shared prefix printed '${output}'")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
