# Fails when a shared library's dynamic symbols differ from its list in
# tests/exported/: an instance of a standard template, an internal record or
# helper, a C function of a dependency, or an operation gone missing.
# Usage: cmake -DNM=nm -DLIBRARIES=<lib>;... -DEXPECTED_DIR=<dir> -P exported_symbols.cmake
foreach(library IN LISTS LIBRARIES)
    # libDesignDescription.so.0.1.0 is listed in DesignDescription.symbols.
    get_filename_component(name ${library} NAME)
    string(REGEX REPLACE "^lib([^.]+)\\..*$" "\\1" name ${name})
    execute_process(COMMAND ${NM} -D -C --defined-only ${library}
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${NM} failed on ${library}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    set(exported "")
    foreach(line IN LISTS lines)
        # Version nodes (type A) name the library itself.
        if(line STREQUAL "" OR line MATCHES "^[0-9a-f]* A ")
            continue()
        endif()
        string(REGEX REPLACE "^[0-9a-f]* [A-Za-z] " "" symbol "${line}")
        list(APPEND exported "${symbol}")
    endforeach()
    list(REMOVE_DUPLICATES exported)
    list(SORT exported)

    file(STRINGS ${EXPECTED_DIR}/${name}.symbols expected REGEX "^[^#]")
    list(SORT expected)
    set(extra ${exported})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    list(REMOVE_ITEM missing ${exported})
    if(extra OR missing)
        # Indented lines keep CMake from wrapping the names.
        list(JOIN extra "\n    " extra)
        list(JOIN missing "\n    " missing)
        message(FATAL_ERROR "The exports differ from ${name}.symbols\n"
                            "  ${library}\n  exports, unlisted:\n    ${extra}\n"
                            "  does not export, listed:\n    ${missing}")
    endif()
    list(LENGTH exported count)
    message(STATUS "${library}: exports exactly the ${count} symbols of ${name}.symbols")
endforeach()
