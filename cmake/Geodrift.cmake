# Helpers shared by every Geodrift target.

# Exports only what the target marks with its export macro (hidden visibility for everything else,
# inline functions included).
function(geodrift_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# geodrift_add_gtest(<target> [MAIN CORE|WIDGETS])
#
# Registers the GoogleTest cases of <target> with CTest. Every case runs headless
# (QT_QPA_PLATFORM=offscreen) and with UTF-8 file names (LC_ALL=C.UTF-8).
# MAIN CORE links a main that creates a QCoreApplication, MAIN WIDGETS one that creates a
# QApplication; without MAIN the target brings its own main (or links GTest::gtest_main).
function(geodrift_add_gtest target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "MAIN" "")
    if(ARG_MAIN STREQUAL "CORE")
        target_link_libraries(${target} PRIVATE geodrift_gtest_main_core)
    elseif(ARG_MAIN STREQUAL "WIDGETS")
        target_link_libraries(${target} PRIVATE geodrift_gtest_main_widgets)
    elseif(ARG_MAIN)
        message(FATAL_ERROR "geodrift_add_gtest: MAIN must be CORE or WIDGETS, not ${ARG_MAIN}")
    endif()
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
