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
    # Parameterised cases are named by the tests themselves; the raw bytes of their values stay out.
    gtest_discover_tests(${target} NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# geodrift_add_library(<name> <building-define> SOURCES <file>... [LINK <library>...])
#
# A shared library laid out as ours are (public headers in include/, private sources and headers
# in src/ of the calling folder): <name>_objects compiles the sources once, with hidden symbols
# and <building-define> set for the export macro; <name> is the shared library made of them, and
# <name>_internal a static library of the same objects that also offers the private headers, for
# the library's tests and benchmarks. LINK libraries are linked publicly by all three.
function(geodrift_add_library name building)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "SOURCES;LINK")
    set(include ${CMAKE_CURRENT_SOURCE_DIR}/include)
    set(src ${CMAKE_CURRENT_SOURCE_DIR}/src)

    add_library(${name}_objects OBJECT ${ARG_SOURCES})
    target_include_directories(${name}_objects PUBLIC ${include} PRIVATE ${src})
    target_compile_definitions(${name}_objects PRIVATE ${building})
    target_link_libraries(${name}_objects PUBLIC ${ARG_LINK})
    geodrift_hide_symbols(${name}_objects)

    add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
    target_include_directories(${name} PUBLIC ${include})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    set_target_properties(${name} PROPERTIES VERSION 1.0.0 SOVERSION 1)
    geodrift_hide_symbols(${name})

    add_library(${name}_internal STATIC $<TARGET_OBJECTS:${name}_objects>)
    target_include_directories(${name}_internal PUBLIC ${include} ${src})
    target_link_libraries(${name}_internal PUBLIC ${ARG_LINK})
endfunction()
