# cJSON built from a folder of its released sources (cJSON.c and cJSON.h)
# instead of Debian's package, to test the library against another release:
# a static, position-independent library named cjson, as the package's
# target is, that the shared libraries take in. Its header is staged in the
# build folder as cjson/cJSON.h, the layout the sources include.
set(designdescription_cjson_dir ${DESIGNDESCRIPTION_CJSON_SOURCE_DIR})
if(TARGET cjson)
    message(FATAL_ERROR "DESIGNDESCRIPTION_CJSON_SOURCE_DIR is set, but a target cjson exists already")
endif()
foreach(file cJSON.c cJSON.h)
    if(NOT EXISTS ${designdescription_cjson_dir}/${file})
        message(FATAL_ERROR "DESIGNDESCRIPTION_CJSON_SOURCE_DIR: there is no ${file} in ${designdescription_cjson_dir}")
    endif()
endforeach()
# An installed static library leaves cJSON to the host's link, and no host
# could find this one.
if(NOT DESIGNDESCRIPTION_SHARED AND DESIGNDESCRIPTION_INSTALL)
    message(FATAL_ERROR "DESIGNDESCRIPTION_CJSON_SOURCE_DIR: a static build with cJSON built from source "
        "cannot be installed; set DESIGNDESCRIPTION_INSTALL=OFF")
endif()

file(STRINGS ${designdescription_cjson_dir}/cJSON.h designdescription_cjson_defines
    REGEX "^#define CJSON_VERSION_(MAJOR|MINOR|PATCH) +[0-9]+")
set(designdescription_cjson_version "")
foreach(part MAJOR MINOR PATCH)
    if(NOT designdescription_cjson_defines MATCHES "CJSON_VERSION_${part} +([0-9]+)")
        message(FATAL_ERROR "DESIGNDESCRIPTION_CJSON_SOURCE_DIR: ${designdescription_cjson_dir}/cJSON.h "
            "gives no CJSON_VERSION_${part}")
    endif()
    string(APPEND designdescription_cjson_version ".${CMAKE_MATCH_1}")
endforeach()
string(SUBSTRING ${designdescription_cjson_version} 1 -1 designdescription_cjson_version)
message(STATUS "cJSON ${designdescription_cjson_version} built from ${designdescription_cjson_dir}")

enable_language(C)
set(designdescription_cjson_include ${PROJECT_BINARY_DIR}/cjson-from-source/include)
# Copied again whenever the source folder's header changes.
configure_file(${designdescription_cjson_dir}/cJSON.h ${designdescription_cjson_include}/cjson/cJSON.h COPYONLY)
add_library(cjson STATIC ${designdescription_cjson_dir}/cJSON.c)
set_target_properties(cjson PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Its header is a system header, as Debian's in /usr/include is: the
# project's warnings are for its own code.
target_include_directories(cjson SYSTEM PUBLIC ${designdescription_cjson_include})
# A static library: on Windows nothing is imported from or exported to a DLL.
target_compile_definitions(cjson PUBLIC CJSON_HIDE_SYMBOLS)
if(UNIX)
    target_link_libraries(cjson PRIVATE m)
endif()
