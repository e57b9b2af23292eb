# cmake -DLIBRARY=<shared library> "-DVALUES=<value>|<value>..." -P CheckSettingsMasked.cmake
#
# Fails when `strings` finds one of the VALUES (the test values of the library's deployment
# settings) in the library: the built values must be stored masked.
execute_process(COMMAND strings -a -n 8 ${LIBRARY} OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "strings failed on ${LIBRARY}")
endif()
string(REPLACE "|" ";" values "${VALUES}")
foreach(value ${values})
    string(SUBSTRING "${value}" 0 8 start)
    string(FIND "${text}" "${start}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${LIBRARY} shows a deployment setting's built value in plain text (${start}...)")
    endif()
endforeach()
