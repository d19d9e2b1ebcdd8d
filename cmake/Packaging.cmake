# The Debian package: `cpack` in the build folder (or `cmake --build build
# --target package`) writes corvalen-controller_VERSION_ARCH.deb.
include(GNUInstallDirs)

# What Debian's policy wants beside every package, installed with any prefix.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/corvalen-controller)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
foreach(source changelog corvalen-controller.1)
    add_custom_command(OUTPUT ${packaging_out}/${source}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}
        COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/${source} > ${packaging_out}/${source}.gz
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${source}
        VERBATIM)
endforeach()
add_custom_target(corvalen_packaging_docs ALL
    DEPENDS ${packaging_out}/changelog.gz ${packaging_out}/corvalen-controller.1.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${packaging_out}/changelog.gz
    DESTINATION ${doc_dir})
install(FILES ${packaging_out}/corvalen-controller.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Relocations read-only after start-up in the two shipped programs.
foreach(program corvalen-controller corvalen-launcher)
    target_link_options(${program} PRIVATE LINKER:-z,relro,-z,now)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvalen-controller)
set(CPACK_PACKAGE_VENDOR Corvalen)
set(CPACK_PACKAGE_CONTACT "Corvalen <support@corvalen.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "publish a still picture from a camera to a web page")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop controller of the Corvalen camera-page service. Connect a camera
and press Start: from then on the program captures a still JPEG picture at a
regular interval and publishes it to the service by FTP, together with the
description of the user's web page. The first Start creates the user's
account and opens the sign-up page in the web browser.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY corvalen-controller)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.corvalen.com/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from the binaries; what they load by name at run time
# is listed here: the browser opener, and the GStreamer elements of the
# capture pipeline (videotestsrc, videoconvert, appsink; v4l2src, jpegdec).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "xdg-utils, gstreamer1.0-plugins-base (>= 1.22), gstreamer1.0-plugins-good (>= 1.22)")
# Qt finds its Wayland platform there; without it, Qt uses XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
