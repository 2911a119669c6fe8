include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/cux)

install(DIRECTORY include/cux TYPE INCLUDE)
install(TARGETS cux EXPORT cux INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT cux NAMESPACE cux:: FILE cuxConfig.cmake DESTINATION ${package_folder})

write_basic_package_version_file(cuxConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cuxConfigVersion.cmake DESTINATION ${package_folder})

# The file finds the headers from where it lies, so it is right for any --prefix.
file(RELATIVE_PATH headers_from_library ${CMAKE_INSTALL_FULL_LIBDIR}
     ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/cux.pc.in cux.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cux.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
