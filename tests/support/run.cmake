# For test scripts (cmake -P). run(<command> [<argument>...]) runs a command and stops the
# script with its output if it fails; on success it sets `output` in the caller to what the
# command printed on standard output.
function(run)
    execute_process(COMMAND ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${status}): ${command}\n${stdout}${stderr}")
    endif()
    set(output "${stdout}" PARENT_SCOPE)
endfunction()
