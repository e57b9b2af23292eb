# cmake -DPROGRAM=<file> -DWITH_HOOKS=<file> -P CheckNoTestHooks.cmake
# Fails when strings(1) finds a test hook's environment variable in PROGRAM, or finds none in
# WITH_HOOKS (then the check could not see them).
foreach(file PROGRAM WITH_HOOKS)
    execute_process(COMMAND strings -a ${${file}} OUTPUT_VARIABLE ${file}_STRINGS RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "strings failed on ${${file}}")
    endif()
endforeach()
string(REGEX MATCHALL "GEODRIFT_TEST_[A-Z0-9_]+" found "${PROGRAM_STRINGS}")
if(found)
    message(FATAL_ERROR "${PROGRAM} holds test hooks: ${found}")
endif()
if(NOT WITH_HOOKS_STRINGS MATCHES "GEODRIFT_TEST_UPDATE_PORT")
    message(FATAL_ERROR "${WITH_HOOKS} holds no test hook name: the check cannot see them")
endif()
message(STATUS "${PROGRAM} holds no test hooks")
