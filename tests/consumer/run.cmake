# Configures, builds and runs the consumer project, which takes the library
# in with add_subdirectory, and checks the document it writes. Hosts of an
# installed package are built by tests/install.
set(build ${WORK_DIR}/subdirectory)
file(REMOVE_RECURSE ${build})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${build} -G ${GENERATOR}
                        -DDESIGNDESCRIPTION_SOURCE_DIR=${SOURCE_DIR}
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "configuring the consumer failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "building the consumer failed")
endif()
execute_process(COMMAND ${build}/consumer ${build}/out.json RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the consumer failed: ${failed}")
endif()
file(READ ${build}/out.json document)
if(NOT document MATCHES "^{\"name\":\"Velmarin Design Description\".*\"id\":\"consumer\".*\"displayName\":\"from a host\"")
    message(FATAL_ERROR "unexpected document: ${document}")
endif()
message(STATUS "ok")
