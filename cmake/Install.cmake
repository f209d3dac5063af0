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
# install to another prefix (cmake --install --prefix, a package) holds.
set(pkgconfigDir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(designdescription_pc_to_prefix "")
    message(WARNING "An absolute CMAKE_INSTALL_LIBDIR gives pkg-config files with the prefix ${pkgconfigDir}")
else()
    file(RELATIVE_PATH designdescription_pc_to_prefix /prefix/${pkgconfigDir} /prefix)
    string(REGEX REPLACE "/$" "" designdescription_pc_to_prefix "${designdescription_pc_to_prefix}")
endif()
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
configure_file(cmake/designdescription.pc.in ${CMAKE_CURRENT_BINARY_DIR}/designdescription.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/designdescription.pc DESTINATION ${pkgconfigDir}
    COMPONENT Development)
if(DESIGNDESCRIPTION_BUNDLED_CORE)
    configure_file(cmake/vexocore.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vexocore.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vexocore.pc DESTINATION ${pkgconfigDir} COMPONENT Development)
endif()
