# What `cmake --install` puts on a Linux machine, and the Debian package cpack builds from it:
#   bin/harbor, share/harbor/ (the game's data folder), the icon at 32, 64, 128 and 256 px
#   (drawn at build time by the game's own sprite painter), a .desktop file and AppStream
#   metainfo.
set(HARBOR_APP_ID "io.harborstudio.HarborCity")
set(HARBOR_ICON_SIZES 32 64 128 256)

add_executable(harbor_icon tools/HarborIcon.cpp)
target_link_libraries(harbor_icon PRIVATE content game engine harbor_flags)
set(HARBOR_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(HARBOR_ICON_FILES "")
foreach(S ${HARBOR_ICON_SIZES})
  list(APPEND HARBOR_ICON_FILES ${HARBOR_ICON_DIR}/harbor-${S}.png)
endforeach()
add_custom_command(OUTPUT ${HARBOR_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HARBOR_ICON_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:harbor_icon> ${HARBOR_ICON_DIR} ${HARBOR_ICON_SIZES}
  DEPENDS harbor_icon
  COMMENT "Drawing the game's icon")
add_custom_target(harbor_icons ALL DEPENDS ${HARBOR_ICON_FILES})

configure_file(cmake/install/harbor.desktop.in ${CMAKE_BINARY_DIR}/install/${HARBOR_APP_ID}.desktop @ONLY)
configure_file(cmake/install/harbor.metainfo.xml.in ${CMAKE_BINARY_DIR}/install/${HARBOR_APP_ID}.metainfo.xml @ONLY)

install(TARGETS harbor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/harbor PATTERN README.md EXCLUDE)
foreach(S ${HARBOR_ICON_SIZES})
  install(FILES ${HARBOR_ICON_DIR}/harbor-${S}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${S}x${S}/apps
          RENAME ${HARBOR_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/install/${HARBOR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/install/${HARBOR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_PACKAGE_NAME "harbor-city")
set(CPACK_PACKAGE_VENDOR "Harbor Studio")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Harbor City, ${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Harbor Studio <games@harborstudio.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
# The shared libraries the game links (SDL2, OpenAL, Bullet, ...) become the package's
# dependencies, with the versions this machine's Debian has.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# GL is loaded at run time (libepoxy), so no linked library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_STRIP_FILES OFF)  # the crash report reads the functions and lines from the binary
include(CPack)
