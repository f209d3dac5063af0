# Install rules, the CMake package, the pkg-config files and the Debian
# packages. Files go to two components: Runtime (the shared objects a
# program loads) and Development (headers, link names, package files).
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

# cpack -G DEB: libdesigndescription<soversion> holds the shared objects,
# libdesigndescription-dev the rest and depends on it.
set(CPACK_PACKAGE_NAME designdescription)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Describes a design and writes it as one JSON document")
set(CPACK_PACKAGE_CONTACT "DesignDescription developers <designdescription@localhost>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
if(DESIGNDESCRIPTION_SHARED)
    set(CPACK_COMPONENTS_ALL Runtime Development)
else()
    set(CPACK_COMPONENTS_ALL Development)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)

set(designdescription_runtime_package libdesigndescription${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${designdescription_runtime_package})
# The summary above is the first line of each description.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "The shared libraries DesignDescription and its core library VexoCore.")
# dpkg-shlibdeps finds libcjson1 and the C++ runtime; the core library is
# in the same package.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# The node handling relies on cJSON 1.7.15, newer than the symbols it links
# say (dpkg-shlibdeps adds a lower bound of its own from them, after these),
# and on the 1.7 series' node layout and type flags, which a later series
# may change under the same soname: any 1.7 release from 1.7.15 on, and none
# of 1.8, its pre-releases (1.8~rc1) included.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libcjson1 (>= 1.7.15), libcjson1 (<< 1.8~)")
get_target_property(designdescription_core_dir VexoCore BINARY_DIR)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${designdescription_core_dir})

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libdesigndescription-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "Headers, link names, CMake package and pkg-config files of DesignDescription and VexoCore.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${designdescription_runtime_package} (= ${PROJECT_VERSION})")
if(NOT DESIGNDESCRIPTION_SHARED)
    # The same cJSON releases as the runtime package's.
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libcjson-dev (>= 1.7.15), libcjson-dev (<< 1.8~)")
endif()
include(CPack)
