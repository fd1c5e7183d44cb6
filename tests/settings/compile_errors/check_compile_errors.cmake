# Builds each case's target in BUILD_DIR. CASES holds "<target>|<message>" items: a case with a
# message must fail to compile and print it, the one without must compile.
foreach(case IN LISTS CASES)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 target)
    list(LENGTH parts count)
    set(message "")
    if(count GREATER 1)
        list(GET parts 1 message)
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target} --config ${CONFIG}
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output
        RESULT_VARIABLE status)
    if(message STREQUAL "")
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${target} does not compile:\n${output}")
        endif()
    elseif(status EQUAL 0)
        message(FATAL_ERROR "${target} compiles, but must not")
    else()
        string(FIND "${output}" "${message}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "${target} fails without the message '${message}':\n${output}")
        endif()
        message(STATUS "${target}: fails with '${message}'")
    endif()
endforeach()
