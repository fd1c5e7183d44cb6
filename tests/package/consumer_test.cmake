set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/consumer)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${status}): ${command}")
    endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
if(TOOLCHAIN_FILE)
    # The toolchain confines package searches to the sysroot; the package is named directly.
    set(locate -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DSETTINGSWRAPPER_SYSROOT=${SYSROOT}
        -DSettingsWrapper_DIR=${prefix}/${PACKAGE_DIR_IN_PREFIX})
    string(REPLACE "|" ";" emulator "${EMULATOR}")
else()
    set(locate -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
    set(emulator "")
endif()
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${consumer_build} -G ${GENERATOR} ${locate}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}")
run(${CMAKE_COMMAND} --build ${consumer_build})
if(WINDOWS)
    # Windows finds a program's DLLs beside it, not beside the DLLs that need them.
    file(GLOB dlls ${prefix}/bin/*.dll)
    file(COPY ${dlls} DESTINATION ${consumer_build})
endif()
# No LD_LIBRARY_PATH: the installed library must find its siblings by itself.
run(${emulator} ${consumer_build}/settings_consumer${EXE_SUFFIX})
