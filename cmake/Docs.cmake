# The `docs` target: the API reference from the public headers, made by
# Doxygen into ${CMAKE_BINARY_DIR}/docs/html. Not part of the default build;
# any warning (an undocumented class, operation or parameter) fails it.
find_package(Doxygen 1.9)
if(NOT DOXYGEN_FOUND)
    # VERBATIM quotes the sentence for the shell the target runs in.
    add_custom_target(docs
        COMMAND ${CMAKE_COMMAND} -E echo
            "docs: doxygen was not found when this build folder was configured; install it (Debian: apt-get install doxygen), then run cmake again on this folder"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
    return()
endif()

set(DOXYGEN_PROJECT_NAME DesignDescription)
set(DOXYGEN_PROJECT_NUMBER ${PROJECT_VERSION})
set(DOXYGEN_PROJECT_BRIEF "Describes a design and writes it as one JSON document")
set(DOXYGEN_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/docs)
set(DOXYGEN_USE_MDFILE_AS_MAINPAGE ${PROJECT_SOURCE_DIR}/README.md)
# Includes are shown as hosts write them: <designdescription/DesignObject.h>.
set(DOXYGEN_FULL_PATH_NAMES YES)
set(DOXYGEN_STRIP_FROM_PATH ${PROJECT_SOURCE_DIR})
set(DOXYGEN_STRIP_FROM_INC_PATH ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/platform/vexocore/include)
set(DOXYGEN_SHOW_INCLUDE_FILES YES)
set(DOXYGEN_HIDE_FRIEND_COMPOUNDS YES)
set(DOXYGEN_JAVADOC_AUTOBRIEF NO)
set(DOXYGEN_EXTRACT_ALL NO)
set(DOXYGEN_EXTRACT_PRIVATE NO)
set(DOXYGEN_WARN_IF_UNDOCUMENTED YES)
set(DOXYGEN_WARN_IF_DOC_ERROR YES)
set(DOXYGEN_WARN_IF_INCOMPLETE_DOC YES)
set(DOXYGEN_WARN_NO_PARAMDOC YES)
set(DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)
set(DOXYGEN_QUIET YES)
# The export macros only mark symbols; the reference does not show them.
set(DOXYGEN_ENABLE_PREPROCESSING YES)
set(DOXYGEN_MACRO_EXPANSION YES)
set(DOXYGEN_EXPAND_ONLY_PREDEF YES)
set(DOXYGEN_PREDEFINED DESIGNDESCRIPTION_EXPORT= VEXOCORE_EXPORT=)
set(DOXYGEN_GENERATE_HTML YES)
set(DOXYGEN_GENERATE_LATEX NO)
set(DOXYGEN_HAVE_DOT NO)
set(DOXYGEN_EXCLUDE_PATTERNS */Export.h)

doxygen_add_docs(docs
    ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/include/designdescription
    ${PROJECT_SOURCE_DIR}/platform/vexocore/include/vexocore
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "API reference in ${CMAKE_BINARY_DIR}/docs/html")
