# Installs the package into a scratch prefix, moves the prefix elsewhere and runs the
# installed tool there without LD_LIBRARY_PATH: its RUNPATH must lead to the libraries of the
# prefix it sits in, wherever that is (on Windows the DLLs are installed beside it). EMULATOR:
# the cross build's emulator, '|' between its items; EXE_SUFFIX: the programs' file suffix.
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${status}): ${command}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/installed)
file(RENAME ${WORK_DIR}/installed ${WORK_DIR}/moved)
set(ENV{LD_LIBRARY_PATH} "")
string(REPLACE "|" ";" emulator "${EMULATOR}")
run(${emulator} ${WORK_DIR}/moved/${BINDIR}/settingsctl${EXE_SUFFIX} encode --type int 1)
if(NOT output STREQUAL "01000000\n")
    message(FATAL_ERROR "the installed settingsctl printed '${output}'")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
