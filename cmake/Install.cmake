# Install rules, the CMake package and the pkg-config files. Files go to two
# components: Runtime (the shared objects a program loads) and Development
# (headers, link names, package files). debian/ packages them.
include(CMakePackageConfigHelpers)

set(installed DesignDescription)
if(DESIGNDESCRIPTION_BUNDLED_CORE)
    list(APPEND installed VexoCore)
endif()
install(TARGETS ${installed} EXPORT DesignDescriptionTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
)
install(DIRECTORY include/designdescription DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
if(DESIGNDESCRIPTION_BUNDLED_CORE)
    install(DIRECTORY platform/vexocore/include/vexocore DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT Development)
endif()

set(configDir ${CMAKE_INSTALL_LIBDIR}/cmake/DesignDescription)
install(EXPORT DesignDescriptionTargets NAMESPACE DesignDescription:: DESTINATION ${configDir}
    COMPONENT Development)
configure_package_config_file(cmake/DesignDescriptionConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/DesignDescriptionConfig.cmake
    INSTALL_DESTINATION ${configDir})
# Before 1.0 every minor version may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/DesignDescriptionConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/DesignDescriptionConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/DesignDescriptionConfigVersion.cmake
    DESTINATION ${configDir} COMPONENT Development)

# The document's schema, for the programs that read what hosts write.
install(FILES schema/design-description.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/designdescription
    COMPONENT Development)

# The pkg-config files find the prefix from their own place, so that an
# install to another prefix (cmake --install --prefix, a package) holds. In
# an absolute library folder they are not below the prefix: they are given
# the prefix installed to, when installing.
set(pkgconfigDir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(designdescription_pc_prefix "@designdescription_installed_prefix@")
else()
    file(RELATIVE_PATH designdescription_pc_to_prefix /prefix/${pkgconfigDir} /prefix)
    string(REGEX REPLACE "/$" "" designdescription_pc_to_prefix "${designdescription_pc_to_prefix}")
    set(designdescription_pc_prefix "\${pcfiledir}/${designdescription_pc_to_prefix}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
        set(designdescription_pc_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
        set(designdescription_pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
endforeach()
set(designdescription_pc_requires "")
set(designdescription_pc_requires_private "")
set(designdescription_pc_cflags "")
set(vexocore_pc_cflags "")
if(DESIGNDESCRIPTION_BUNDLED_CORE)
    # The core library's string type is part of the interface.
    set(designdescription_pc_requires "vexocore = ${PROJECT_VERSION}")
endif()
if(NOT DESIGNDESCRIPTION_SHARED)
    # Hosts link a static build with pkg-config --static; any 1.7 release of
    # cJSON from 1.7.15 on.
    set(designdescription_pc_requires_private "libcjson >= 1.7.15, libcjson < 1.8")
    set(designdescription_pc_cflags " -DDESIGNDESCRIPTION_STATIC")
    set(vexocore_pc_cflags " -DVEXOCORE_STATIC")
endif()
# NAME.pc from cmake/NAME.pc.in, finished when installing.
function(designdescription_install_pc name)
    set(staged ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${name}.pc)
    configure_file(cmake/${name}.pc.in ${staged}.in @ONLY)
    install(CODE "set(designdescription_installed_prefix \"\${CMAKE_INSTALL_PREFIX}\")
        configure_file(\"${staged}.in\" \"${staged}\" @ONLY)"
        COMPONENT Development)
    install(FILES ${staged} DESTINATION ${pkgconfigDir} COMPONENT Development)
endfunction()
designdescription_install_pc(designdescription)
if(DESIGNDESCRIPTION_BUNDLED_CORE)
    designdescription_install_pc(vexocore)
endif()

# Hosts of the Microsoft ABI (MSVC, clang-cl, lld-link) link the DLL's C
# interface through DesignDescription.lib, beside the DLL: made by
# llvm-dlltool from cmake/DesignDescription.def, which must name exactly the
# functions that dd.h declares. (MSVC makes a .lib of its own; MinGW's
# import library serves its own compilers only.)
if(WIN32 AND NOT MSVC AND DESIGNDESCRIPTION_SHARED)
    set(designdescription_def ${PROJECT_SOURCE_DIR}/cmake/DesignDescription.def)
    set(designdescription_c_header ${PROJECT_SOURCE_DIR}/include/designdescription/dd.h)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${designdescription_def} ${designdescription_c_header})
    file(READ ${designdescription_c_header} designdescription_header)
    string(REGEX MATCHALL "DD_API[^;(]*[ *]dd_[a-z0-9_]+\\(" designdescription_declared "${designdescription_header}")
    list(TRANSFORM designdescription_declared REPLACE "^.*[ *](dd_[a-z0-9_]+)\\($" "\\1")
    file(STRINGS ${designdescription_def} designdescription_listed REGEX "^[ \t]+[^ \t;]")
    list(TRANSFORM designdescription_listed STRIP)
    list(SORT designdescription_declared)
    list(SORT designdescription_listed)
    if(NOT designdescription_declared STREQUAL designdescription_listed)
        set(designdescription_unlisted ${designdescription_declared})
        list(REMOVE_ITEM designdescription_unlisted ${designdescription_listed})
        set(designdescription_undeclared ${designdescription_listed})
        list(REMOVE_ITEM designdescription_undeclared ${designdescription_declared})
        set(designdescription_seen "")
        set(designdescription_twice "")
        foreach(name IN LISTS designdescription_listed)
            if(name IN_LIST designdescription_seen)
                list(APPEND designdescription_twice ${name})
            endif()
            list(APPEND designdescription_seen ${name})
        endforeach()
        message(FATAL_ERROR "cmake/DesignDescription.def and dd.h differ:\n"
            "  declared, not listed: ${designdescription_unlisted}\n"
            "  listed, not declared: ${designdescription_undeclared}\n"
            "  listed more than once: ${designdescription_twice}")
    endif()

    if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        message(STATUS "DesignDescription.lib is made for x86-64 only; not for ${CMAKE_SYSTEM_PROCESSOR}")
    else()
        find_program(DESIGNDESCRIPTION_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15 llvm-dlltool-16
            DOC "llvm-dlltool, which makes DesignDescription.lib")
        if(NOT DESIGNDESCRIPTION_DLLTOOL)
            message(WARNING "No llvm-dlltool (Debian: llvm-14): DesignDescription.lib is not made")
        else()
            # In the DLL's folder; made from the list alone, without the DLL.
            get_target_property(designdescription_lib_dir DesignDescription RUNTIME_OUTPUT_DIRECTORY)
            if(NOT designdescription_lib_dir)
                set(designdescription_lib_dir ${CMAKE_CURRENT_BINARY_DIR})
            endif()
            get_property(designdescription_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
            if(designdescription_multi_config)
                string(APPEND designdescription_lib_dir /$<CONFIG>)
            endif()
            set(designdescription_lib ${designdescription_lib_dir}/DesignDescription.lib)
            add_custom_command(OUTPUT ${designdescription_lib}
                COMMAND ${DESIGNDESCRIPTION_DLLTOOL} -m i386:x86-64 -d ${designdescription_def}
                    -l ${designdescription_lib} -D $<TARGET_FILE_NAME:DesignDescription>
                DEPENDS ${designdescription_def}
                COMMENT "Making DesignDescription.lib"
                VERBATIM)
            add_custom_target(DesignDescriptionImportLibrary ALL DEPENDS ${designdescription_lib})
            install(FILES ${designdescription_lib} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
        endif()
    endif()
endif()

# A Windows install holds every DLL the library needs beside its own (the
# compiler's runtimes are in them, see designdescription_export_only_own)
# and the licences of what they take in: DESIGNDESCRIPTION_BUNDLED_LICENSES
# names them, each as NAME=PATH, installed as licenses/NAME.
if(WIN32 AND DESIGNDESCRIPTION_SHARED)
    get_target_property(designdescription_cjson_type cjson TYPE)
    get_target_property(designdescription_cjson_imported cjson IMPORTED)
    if(designdescription_cjson_type STREQUAL "SHARED_LIBRARY" AND designdescription_cjson_imported)
        install(IMPORTED_RUNTIME_ARTIFACTS cjson RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
    endif()
    set(DESIGNDESCRIPTION_BUNDLED_LICENSES "" CACHE STRING
        "Licences of what a Windows install bundles, each NAME=PATH")
    foreach(entry IN LISTS DESIGNDESCRIPTION_BUNDLED_LICENSES)
        string(REGEX MATCH "^([^=]+)=(.+)$" designdescription_matched "${entry}")
        if(NOT designdescription_matched)
            message(FATAL_ERROR "DESIGNDESCRIPTION_BUNDLED_LICENSES: not NAME=PATH: ${entry}")
        endif()
        install(FILES "${CMAKE_MATCH_2}" DESTINATION licenses RENAME "${CMAKE_MATCH_1}" COMPONENT Runtime)
    endforeach()
    install(FILES windows/README-windows.txt DESTINATION . COMPONENT Runtime)
    # One archive of the whole install: cpack -G ZIP, or the package target.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME DesignDescription-${PROJECT_VERSION}-win64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    include(CPack)
endif()
