# Installing the game (cmake --install) and its Debian package (cpack -G DEB).
#   bin/switchyard                                  the game
#   share/switchyard/                               its assets, found from the binary at run time
#   share/applications/switchyard.desktop           the desktop entry
#   share/icons/hicolor/<N>x<N>/apps/switchyard.png icons, made by tools/make_icons.py
#   share/metainfo/switchyard.metainfo.xml          AppStream description
#   share/doc/switchyard/                           README and licence notes
# Saved layouts and the store live in the player's data folder, never under the prefix.

install(TARGETS switchyard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/switchyard)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/switchyard.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/icons/hicolor/${size}x${size}/apps/switchyard.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/switchyard.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/switchyard.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/switchyard.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
file(GLOB sy_licences ${CMAKE_SOURCE_DIR}/LICENSE* ${CMAKE_SOURCE_DIR}/COPYING* ${CMAKE_SOURCE_DIR}/packaging/linux/copyright)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${sy_licences} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME switchyard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Switchyard")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D train-driving game with a rail-layout builder")
set(CPACK_PACKAGE_CONTACT "Switchyard <games@switchyard.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${SWITCHYARD_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text is drawn with the DejaVu fonts, which no library link reveals.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "3D train-driving game with a rail-layout builder
 Drive a career of scripted train and bus levels, or lay out rail and road
 pieces on a grid, save the layout and watch trains run on it while you throw
 the points from the station panel.")
set(CPACK_STRIP_FILES ON)
include(CPack)
