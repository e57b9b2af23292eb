# Helpers shared by every Geodrift target.

# Exports only what the target marks with its export macro (hidden visibility for everything else,
# inline functions included).
function(geodrift_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# GEODRIFT_TEST_TIME_SCALE, from the environment when configuring (1 unless set): the factor by
# which a slow or busy machine stretches the tests' deadlines. The tests read the same variable when
# they run (Tests/support/TimeScale.h); CTest's time-outs are scaled here.
set(GEODRIFT_TEST_TIME_SCALE "$ENV{GEODRIFT_TEST_TIME_SCALE}")
if(GEODRIFT_TEST_TIME_SCALE STREQUAL "")
    set(GEODRIFT_TEST_TIME_SCALE 1)
elseif(NOT GEODRIFT_TEST_TIME_SCALE MATCHES "^[0-9]*\\.?[0-9]+$" OR GEODRIFT_TEST_TIME_SCALE MATCHES "^[0.]+$")
    message(FATAL_ERROR "GEODRIFT_TEST_TIME_SCALE=${GEODRIFT_TEST_TIME_SCALE} is no factor above 0 (like 3 or 1.5)")
endif()

# geodrift_test_seconds(<variable> <seconds>): <seconds> times GEODRIFT_TEST_TIME_SCALE, rounded up.
function(geodrift_test_seconds variable seconds)
    string(REGEX MATCH "^([0-9]*)\\.?([0-9]*)$" factor "${GEODRIFT_TEST_TIME_SCALE}")
    set(whole "${CMAKE_MATCH_1}")
    set(fraction "${CMAKE_MATCH_2}")
    # The factor as a whole number over a power of ten (CMake's arithmetic has no fractions).
    string(LENGTH "${fraction}" digits)
    string(REPEAT "0" ${digits} zeros)
    set(divisor "1${zeros}")
    math(EXPR scaled "(${seconds} * 0${whole}${fraction} + ${divisor} - 1) / ${divisor}")
    if(scaled LESS 1)
        set(scaled 1)
    endif()
    set(${variable} ${scaled} PARENT_SCOPE)
endfunction()

# geodrift_add_gtest(<target> [MAIN CORE|WIDGETS] [TIMEOUT <seconds>] [LABELS <label>...])
#
# Registers the GoogleTest cases of <target> with CTest. Every case runs headless
# (QT_QPA_PLATFORM=offscreen) and with UTF-8 file names (LC_ALL=C.UTF-8), may take TIMEOUT
# seconds (300 unless given), times GEODRIFT_TEST_TIME_SCALE, as may the listing of the cases, and
# carries the LABELS (ctest -L). MAIN CORE links a main that creates a QCoreApplication, MAIN WIDGETS
# one that creates a QApplication; without MAIN the target brings its own main (or links
# GTest::gtest_main).
function(geodrift_add_gtest target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "MAIN;TIMEOUT" "LABELS")
    if(ARG_MAIN STREQUAL "CORE")
        target_link_libraries(${target} PRIVATE geodrift_gtest_main_core)
    elseif(ARG_MAIN STREQUAL "WIDGETS")
        target_link_libraries(${target} PRIVATE geodrift_gtest_main_widgets)
    elseif(ARG_MAIN)
        message(FATAL_ERROR "geodrift_add_gtest: MAIN must be CORE or WIDGETS, not ${ARG_MAIN}")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    geodrift_test_seconds(ARG_TIMEOUT ${ARG_TIMEOUT})
    geodrift_test_seconds(discovery_timeout 60)
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
    set(labels "")
    if(ARG_LABELS)
        set(labels LABELS "${ARG_LABELS}")
    endif()
    # Parameterised cases are named by the tests themselves; the raw bytes of their values stay out.
    # The labels go before the environment: the discovery passes its two values on as two words.
    gtest_discover_tests(${target} NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT ${discovery_timeout}
        PROPERTIES ${labels} TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# geodrift_add_library(<name> [STATIC] [BUILDING <define>] SOURCES <file>...
#                      [LINK <library>...] [LINK_PRIVATE <library>...] [INCLUDE_PRIVATE <folder>...]
#                      [EMBED <library>...]
#                      [SETTINGS <setting>... SETTINGS_SOURCE <file>]
#                      [EXPORTS <symbol>... [INNER <text>...]])
#
# A library laid out as ours are: public headers in include/, private sources and headers in src/
# of the calling folder, compiled once with hidden symbols (<define> set for the export macro).
#
# Targets:
#   <name>           the shared library (a static one with STATIC). Links Platform, our ground floor,
#                    privately: it is compiled in and never exported.
#   <name>_internal  the same code as a static library that also offers the private headers (and
#                    INCLUDE_PRIVATE), for the library's own tests and benchmarks, which exercise its
#                    inner parts. Hidden symbols still resolve there.
#   <name>_objects   the compiled sources (not for linking by others).
#
# LINK libraries are part of the interface (their headers appear in ours); LINK_PRIVATE ones are
# used inside only. EMBED names libraries of ours made by this function that are compiled in whole:
# their interface is exported by <name> too (the engine carries the database updater), and
# <name>_internal links their _internal library.
#
# SETTINGS names deployment settings (see Sources/Platform/include/Platform/DeploymentSetting.h):
# each is a CMake cache entry, empty by default, whose value SETTINGS_SOURCE receives as the string
# literal BUILT_<setting>. With tests, the library is also linked once with a test value for every
# setting (<name>_with_test_settings), and the test <name>_settings_are_masked fails when `strings`
# shows one of them.
#
# EXPORTS adds the test <name>_exports_only_public_api: the shared library exports every EXPORTS
# symbol (a part of its demangled name is enough) and nothing that contains an INNER text or the
# Platform namespace. With NAMESPACE, every name it exports from that namespace (the first name
# after it) is one of PUBLIC_NAMES. A library that EMBEDs this one is held to the same rules.
function(geodrift_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "STATIC" "BUILDING;SETTINGS_SOURCE;NAMESPACE"
        "SOURCES;LINK;LINK_PRIVATE;INCLUDE_PRIVATE;EMBED;SETTINGS;EXPORTS;INNER;PUBLIC_NAMES")
    set(include ${CMAKE_CURRENT_SOURCE_DIR}/include)
    set(src ${CMAKE_CURRENT_SOURCE_DIR}/src)
    if(NOT name STREQUAL "Platform")
        list(APPEND ARG_LINK_PRIVATE Platform)
    endif()
    set(embeddedIncludes "")
    set(embeddedInternals "")
    foreach(embedded ${ARG_EMBED})
        list(APPEND embeddedIncludes $<TARGET_PROPERTY:${embedded},INTERFACE_INCLUDE_DIRECTORIES>)
        list(APPEND embeddedInternals ${embedded}_internal)
        # What the embedded library exports, the embedding one exports too, and no more of it.
        get_target_property(embeddedExports ${embedded} GEODRIFT_EXPORTS)
        get_target_property(embeddedInner ${embedded} GEODRIFT_INNER)
        get_target_property(embeddedNamespace ${embedded} GEODRIFT_NAMESPACE)
        get_target_property(embeddedNames ${embedded} GEODRIFT_PUBLIC_NAMES)
        list(APPEND ARG_EXPORTS ${embeddedExports})
        list(APPEND ARG_INNER ${embeddedInner})
        if(embeddedNamespace)
            if(ARG_NAMESPACE)
                message(FATAL_ERROR "geodrift_add_library(${name}): one NAMESPACE per library, "
                    "${embedded} brings ${embeddedNamespace}")
            endif()
            set(ARG_NAMESPACE ${embeddedNamespace})
            set(ARG_PUBLIC_NAMES ${embeddedNames})
        endif()
    endforeach()
    # Every shared library has its export test.
    if(NOT ARG_STATIC AND NOT ARG_EXPORTS)
        message(FATAL_ERROR "geodrift_add_library(${name}): a shared library names its EXPORTS")
    endif()
    if(ARG_NAMESPACE AND NOT ARG_EXPORTS)
        message(FATAL_ERROR "geodrift_add_library(${name}): NAMESPACE needs EXPORTS")
    endif()

    if(ARG_SETTINGS_SOURCE)
        get_filename_component(ARG_SETTINGS_SOURCE ${ARG_SETTINGS_SOURCE} ABSOLUTE)
        list(REMOVE_ITEM ARG_SOURCES ${ARG_SETTINGS_SOURCE})
    endif()

    # The sources, compiled once; the settings' source apart, so that it can be built with other values.
    add_library(${name}_objects OBJECT ${ARG_SOURCES})
    set(compiled ${name}_objects)
    if(ARG_SETTINGS_SOURCE)
        set(builtValues "")
        foreach(setting ${ARG_SETTINGS})
            set(${setting} "" CACHE STRING "Deployment setting of ${name} (never committed; see its README)")
            list(APPEND builtValues "BUILT_${setting}=\"${${setting}}\"")
        endforeach()
        add_library(${name}_settings OBJECT ${ARG_SETTINGS_SOURCE})
        target_compile_definitions(${name}_settings PRIVATE ${builtValues})
        list(APPEND compiled ${name}_settings)
    endif()
    foreach(objects ${compiled})
        target_include_directories(${objects} PUBLIC ${include} ${embeddedIncludes}
            PRIVATE ${src} ${ARG_INCLUDE_PRIVATE})
        if(ARG_BUILDING)
            target_compile_definitions(${objects} PRIVATE ${ARG_BUILDING})
        endif()
        target_link_libraries(${objects} PUBLIC ${ARG_LINK} PRIVATE ${ARG_LINK_PRIVATE})
        geodrift_hide_symbols(${objects})
    endforeach()
    set(objectFiles $<TARGET_OBJECTS:${name}_objects>)
    if(ARG_SETTINGS_SOURCE)
        list(APPEND objectFiles $<TARGET_OBJECTS:${name}_settings>)
    endif()

    if(ARG_STATIC)
        add_library(${name} STATIC ${objectFiles})
        target_link_libraries(${name} PUBLIC ${ARG_LINK} ${ARG_LINK_PRIVATE})
    else()
        add_library(${name} SHARED ${objectFiles})
        set(wholeEmbedded "")
        foreach(embedded ${embeddedInternals})
            list(APPEND wholeEmbedded "$<LINK_LIBRARY:WHOLE_ARCHIVE,${embedded}>")
        endforeach()
        target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE ${ARG_LINK_PRIVATE} ${wholeEmbedded})
        set_target_properties(${name} PROPERTIES VERSION 1.0.0 SOVERSION 1)
        geodrift_hide_symbols(${name})
    endif()
    target_include_directories(${name} PUBLIC ${include} ${embeddedIncludes})
    set_target_properties(${name} PROPERTIES GEODRIFT_EXPORTS "${ARG_EXPORTS}" GEODRIFT_INNER "${ARG_INNER}"
        GEODRIFT_NAMESPACE "${ARG_NAMESPACE}" GEODRIFT_PUBLIC_NAMES "${ARG_PUBLIC_NAMES}")

    add_library(${name}_internal STATIC ${objectFiles})
    target_include_directories(${name}_internal PUBLIC ${include} ${embeddedIncludes} ${src} ${ARG_INCLUDE_PRIVATE})
    target_link_libraries(${name}_internal PUBLIC ${ARG_LINK} ${ARG_LINK_PRIVATE} ${embeddedInternals})

    if(NOT GEODRIFT_TESTS)
        return()
    endif()
    if(ARG_EXPORTS AND NOT ARG_STATIC)
        list(JOIN ARG_EXPORTS "|" expected)
        list(APPEND ARG_INNER "Platform::")
        list(JOIN ARG_INNER "|" inner)
        list(JOIN ARG_PUBLIC_NAMES "|" publicNames)
        add_test(NAME ${name}_exports_only_public_api
            COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${name}> "-DEXPECTED=${expected}" "-DINNER=${inner}"
                "-DNAMESPACE=${ARG_NAMESPACE}" "-DPUBLIC_NAMES=${publicNames}"
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckExports.cmake)
    endif()
    if(ARG_SETTINGS_SOURCE AND NOT ARG_STATIC)
        # The same library with a made-up value for every setting.
        set(testValues "")
        set(testDefinitions "")
        foreach(setting ${ARG_SETTINGS})
            string(SHA256 value "a test value of ${setting}")
            string(SUBSTRING ${value} 0 32 value)
            list(APPEND testValues ${value})
            list(APPEND testDefinitions "BUILT_${setting}=\"${value}\"")
        endforeach()
        add_library(${name}_test_settings OBJECT ${ARG_SETTINGS_SOURCE})
        target_compile_definitions(${name}_test_settings PRIVATE ${testDefinitions})
        target_include_directories(${name}_test_settings PRIVATE ${include} ${embeddedIncludes} ${src}
            ${ARG_INCLUDE_PRIVATE})
        if(ARG_BUILDING)
            target_compile_definitions(${name}_test_settings PRIVATE ${ARG_BUILDING})
        endif()
        target_link_libraries(${name}_test_settings PRIVATE ${ARG_LINK} ${ARG_LINK_PRIVATE})
        geodrift_hide_symbols(${name}_test_settings)
        add_library(${name}_with_test_settings SHARED $<TARGET_OBJECTS:${name}_objects>
            $<TARGET_OBJECTS:${name}_test_settings>)
        target_link_libraries(${name}_with_test_settings PRIVATE ${ARG_LINK} ${ARG_LINK_PRIVATE} ${wholeEmbedded})
        geodrift_hide_symbols(${name}_with_test_settings)
        list(JOIN testValues "|" values)
        add_test(NAME ${name}_settings_are_masked
            COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${name}_with_test_settings> "-DVALUES=${values}"
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckSettingsMasked.cmake)
    endif()
endfunction()
