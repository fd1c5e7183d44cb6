# Installs the package into a scratch prefix, moves the prefix elsewhere and runs the
# installed tool (TOOL, its path in the prefix) there without LD_LIBRARY_PATH: its RUNPATH must
# lead to the libraries of the prefix it sits in, wherever that is. EMULATOR_FILE sets
# `emulator`, the cross build's emulator (empty natively). On Windows the DLLs are installed
# beside the tool.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)
include(${EMULATOR_FILE})
file(REMOVE_RECURSE ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/installed)
file(RENAME ${WORK_DIR}/installed ${WORK_DIR}/moved)
set(ENV{LD_LIBRARY_PATH} "")
run(${emulator} ${WORK_DIR}/moved/${TOOL} encode --type int 1)
if(NOT output STREQUAL "01000000\n")
    message(FATAL_ERROR "the installed settingsctl printed '${output}'")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
