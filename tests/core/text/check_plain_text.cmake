# Looks for the readable literals of some stored display texts inside a compiled executable.
#   cmake -DHEADER=<stored_texts.h> -DBINARY=<exe> -DNAMES=A,B,C [-DRUN=1] [-DEXPECT_PLAIN=1]
#         [-DEMULATOR=<runner>] -P check_plain_text.cmake
# Fails when a literal is found in the executable (or, with EXPECT_PLAIN, when one is missing).
# With RUN the executable is run (through EMULATOR when given: a cross-built one) and must print
# the texts, one per line, decoded at run time; a line may end in CR LF where text output does.
cmake_minimum_required(VERSION 3.25)

file(READ "${HEADER}" header)
file(READ "${BINARY}" image HEX)
string(REPLACE "," ";" names "${NAMES}")

# True when `needle` (hex) starts at a byte boundary somewhere in `haystack` (hex).
function(contains_bytes haystack needle out)
    set(${out} FALSE PARENT_SCOPE)
    set(rest "${haystack}")
    while(TRUE)
        string(FIND "${rest}" "${needle}" pos)
        if(pos LESS 0)
            return()
        endif()
        math(EXPR odd "${pos} % 2")
        if(odd EQUAL 0)
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        math(EXPR next "${pos} + 1")
        string(SUBSTRING "${rest}" ${next} -1 rest)
    endwhile()
endfunction()

set(expected_output "")
foreach(name IN LISTS names)
    string(REGEX MATCH "\nKESTRO_STORED_TEXT\\(${name}, Enc[234], [0-9]+, \"([^\n]*)\"\\);"
           found "${header}")
    if(NOT found)
        message(FATAL_ERROR "no stored display text named ${name}")
    endif()
    set(literal "${CMAKE_MATCH_1}")
    string(REPLACE "\\\"" "\"" literal "${literal}")
    string(REPLACE "\\\\" "\\" literal "${literal}")
    string(APPEND expected_output "${literal}\n")
    string(HEX "${literal}" literal_hex)
    contains_bytes("${image}" "${literal_hex}" present)
    if(present AND NOT EXPECT_PLAIN)
        message(FATAL_ERROR "plain copy of ${name} found in ${BINARY}: \"${literal}\"")
    elseif(NOT present AND EXPECT_PLAIN)
        message(FATAL_ERROR "${name} not found in ${BINARY}, the search cannot see plain texts")
    endif()

endforeach()

if(RUN)
    execute_process(COMMAND ${EMULATOR} "${BINARY}" OUTPUT_VARIABLE output RESULT_VARIABLE rc)
    string(REPLACE "\r\n" "\n" output "${output}")
    if(NOT rc EQUAL 0 OR NOT output STREQUAL expected_output)
        message(FATAL_ERROR "${BINARY} printed (rc ${rc}):\n${output}\nexpected:\n${expected_output}")
    endif()
endif()
