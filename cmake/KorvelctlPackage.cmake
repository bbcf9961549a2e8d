# The Debian package of korvelctl (cpack in the build folder, or the build's
# target "package"): korvelctl_<version>_<architecture>.deb with what
# cmake --install puts in place (korvelctl/CMakeLists.txt).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvelctl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line tool for programmable point-of-sale keyboards")
set(CPACK_PACKAGE_CONTACT "Korvel developers <korvel@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL korvelctl)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The debug information stays in the build.
set(CPACK_STRIP_FILES ON)
# The libraries it links (libc, libstdc++, cairo for PDF legends), as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
