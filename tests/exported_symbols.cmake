# Fails when a shared library exports what it should not. On ELF the
# dynamic symbols (NM) must be exactly the library's list in tests/exported/:
# an instance of a standard template, an internal record or helper, a C
# function of a dependency, or an operation gone missing all fail. A DLL's
# export table (OBJDUMP, names demangled by CXXFILT) must hold only names
# of the project's classes.
# Usage: cmake -DNM=nm -DLIBRARIES=<lib>;... -DEXPECTED_DIR=<dir> -P exported_symbols.cmake
#    or: cmake -DOBJDUMP=... -DCXXFILT=... -DLIBRARIES=<dll>;... -P exported_symbols.cmake
cmake_minimum_required(VERSION 3.25)

# The demangled names of what the DLL exports; fails on an export without a
# name, which no check by name would see.
function(dll_exports library out)
    execute_process(COMMAND ${OBJDUMP} -p ${library} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${OBJDUMP} failed on ${library}")
    endif()
    if(NOT headers MATCHES "Export Address Table[ \t]+([0-9a-fA-F]+)\n[ \t]*\\[Name Pointer/Ordinal\\] Table[ \t]+([0-9a-fA-F]+)")
        message(FATAL_ERROR "${library} has no export table")
    endif()
    if(NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
        message(FATAL_ERROR "${library} exports by ordinal only: 0x${CMAKE_MATCH_1} exports, 0x${CMAKE_MATCH_2} names")
    endif()
    math(EXPR count "0x${CMAKE_MATCH_2}")
    # The names follow "[Ordinal/Name Pointer] Table", one "[ n] name" a line,
    # up to an empty line.
    string(REGEX REPLACE ".*\\[Ordinal/Name Pointer\\] Table\n" "" table "${headers}")
    string(REGEX REPLACE "\n\n.*" "" table "${table}")
    string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${table}")
    list(TRANSFORM entries REPLACE "^\\[ *[0-9]+\\] " "")
    list(LENGTH entries listed)
    if(NOT listed EQUAL count)
        message(FATAL_ERROR "${library}: ${listed} export names read, the table has ${count}")
    endif()
    set(symbols "")
    if(entries)
        execute_process(COMMAND ${CXXFILT} ${entries} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "${CXXFILT} failed")
        endif()
    endif()
    string(REPLACE "\n" ";" symbols "${symbols}")
    list(REMOVE_ITEM symbols "")
    set(${out} "${symbols}" PARENT_SCOPE)
endfunction()

# The dynamic symbols that the shared object defines, demangled, once each.
function(elf_exports library out)
    execute_process(COMMAND ${NM} -D -C --defined-only ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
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
    set(${out} "${exported}" PARENT_SCOPE)
endfunction()

foreach(library IN LISTS LIBRARIES)
    if(OBJDUMP)
        dll_exports(${library} names)
        set(own 0)
        foreach(symbol IN LISTS names)
            if(NOT symbol MATCHES "^velmarin::quillmesh::(designdescription::Design(Description|Graph|Object)|core::(string::(UTF8String|WideString|StringAlgorithm)|io::FileDataWriteStream))::")
                message(FATAL_ERROR "${library} exports more than its classes: ${symbol}")
            endif()
            math(EXPR own "${own} + 1")
        endforeach()
        if(own EQUAL 0)
            message(FATAL_ERROR "${library} exports nothing")
        endif()
        message(STATUS "${library}: ${own} symbols, all of its own classes")
        continue()
    endif()

    # libDesignDescription.so.0.1.0 is listed in DesignDescription.symbols.
    get_filename_component(name ${library} NAME)
    string(REGEX REPLACE "^lib([^.]+)\\..*$" "\\1" name ${name})
    elf_exports(${library} exported)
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
