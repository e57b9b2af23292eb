# cmake -DLIBRARY=<shared library> "-DEXPECTED=<symbol>|<symbol>..." -DINNER=<prefix> -P CheckExports.cmake
#
# Fails unless the library exports every EXPECTED symbol (a part of its demangled name is enough)
# and no symbol containing INNER, the namespace of its inner parts.
execute_process(COMMAND nm -DC --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "|" ";" expected "${EXPECTED}")
foreach(wanted ${expected})
    string(FIND "${symbols}" "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${LIBRARY} does not export ${wanted}")
    endif()
endforeach()
string(FIND "${symbols}" "${INNER}" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "${LIBRARY} exports inner symbols:\n${symbols}")
endif()
