# Installing the game (cmake --install) and its Debian package (cpack -G DEB).
#   bin/switchyard                                  the game
#   share/switchyard/                               its assets, found from the binary at run time
#   share/applications/ID.desktop                   the desktop entry (ID: SWITCHYARD_APP_ID)
#   share/icons/hicolor/<N>x<N>/apps/ID.png         icons, made by tools/make_icons.py
#   share/metainfo/ID.metainfo.xml                  AppStream description
#   share/doc/switchyard/                           README, LICENSE and the Debian copyright file
# Saved layouts and the store live in the player's data folder, never under the prefix.

set(sy_id ${SWITCHYARD_APP_ID})
install(TARGETS switchyard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/switchyard)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/desktop.in ${CMAKE_BINARY_DIR}/${sy_id}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${sy_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/icons/hicolor/${size}x${size}/apps/switchyard.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${sy_id}.png)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/metainfo.xml.in ${CMAKE_BINARY_DIR}/${sy_id}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${sy_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME switchyard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Switchyard developers")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D train-driving game with a rail-layout builder")
set(CPACK_PACKAGE_CONTACT "The Switchyard developers <games@switchyard-game.org>")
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
