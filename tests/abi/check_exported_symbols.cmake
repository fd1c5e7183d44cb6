# Compares the library's exported symbols (demangled) with the expected list, both ways: a
# missing member breaks applications, anything extra is surface we did not mean to export.
# An ELF library's table is read with NM (nm -D); a DLL's export table with OBJDUMP (objdump -p)
# and demangled with CXXFILT. In the list, @int64@ and @uint64@ stand for the types of
# std::int64_t and std::uint64_t, whose names differ between data models; INT64 names the first.
# @milliseconds@ stands for std::chrono::milliseconds, whose ratio is of std::intmax_t, the
# same type as std::int64_t there.
# The lists name Qt 5's types; for QT_MAJOR_VERSION 6 the names that Qt 6 spells differently are
# derived from them.
if(OBJDUMP)
    execute_process(
        COMMAND ${OBJDUMP} -p ${LIBRARY}
        OUTPUT_VARIABLE dump
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
    endif()
    # The names follow "[Ordinal/Name Pointer] Table", one "\t[ordinal] name" per line.
    string(REGEX REPLACE "^.*\\[Ordinal/Name Pointer\\] Table\n" "" dump "${dump}")
    string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" entries "${dump}")
    set(mangled "")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^\t\\[ *[0-9]+\\] " "" name "${entry}")
        string(APPEND mangled "${name}\n")
    endforeach()
    get_filename_component(list_name ${EXPECTED} NAME_WE)
    set(names_file ${CMAKE_CURRENT_BINARY_DIR}/${list_name}.names)
    file(WRITE ${names_file} "${mangled}")
    execute_process(
        COMMAND ${CXXFILT}
        INPUT_FILE ${names_file}
        OUTPUT_VARIABLE table
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${CXXFILT} failed")
    endif()
    string(STRIP "${table}" table)
    string(REPLACE "\n" ";" actual "${table}")
else()
    execute_process(
        COMMAND ${NM} -D -C --defined-only ${LIBRARY}
        OUTPUT_VARIABLE table
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
    endif()

    string(REPLACE "\n" ";" lines "${table}")
    set(actual "")
    foreach(line IN LISTS lines)
        # "<address> <type> <name>"; the name itself holds spaces.
        if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
            list(APPEND actual "${CMAKE_MATCH_1}")
        endif()
    endforeach()
endif()

file(STRINGS ${EXPECTED} expected REGEX "^[^#]")
list(TRANSFORM expected REPLACE "@int64@" "${INT64}")
list(TRANSFORM expected REPLACE "@uint64@" "unsigned ${INT64}")
if(INT64 STREQUAL "long")
    set(intmax_suffix "l")
else()
    set(intmax_suffix "ll")
endif()
list(TRANSFORM expected REPLACE "@milliseconds@"
    "std::chrono::duration<${INT64}, std::ratio<1${intmax_suffix}, 1000${intmax_suffix}> >")
if(QT_MAJOR_VERSION EQUAL 6)
    # Qt 6's QStringList is an alias of QList<QString>, which is what the mangled name holds.
    list(TRANSFORM expected REPLACE "<QStringList>" "<QList<QString> >")
    list(TRANSFORM expected REPLACE "QStringList" "QList<QString>")
endif()

set(missing ${expected})
list(REMOVE_ITEM missing ${actual})
set(extra ${actual})
list(REMOVE_ITEM extra ${expected})

list(LENGTH actual actual_count)
message(STATUS "${actual_count} symbols defined in ${LIBRARY}")
if(missing OR extra)
    list(JOIN missing "\n  " missing_text)
    list(JOIN extra "\n  " extra_text)
    message(FATAL_ERROR "Exported surface differs.\nMissing:\n  ${missing_text}\nUnexpected:\n  ${extra_text}")
endif()
