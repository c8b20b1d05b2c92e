# The installed tree runs from wherever it is put: bin/pimoly finds ../share/pimoly/assets by its own
# location (src/platform/Paths.h), so nothing here bakes in a path. Tests and benchmarks are not installed.
include(GNUInstallDirs)
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}"
   OR NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(WARNING "The game looks for its assets in ../share/pimoly/assets next to its executable; "
                  "with other install folders start it with --assets DIR")
endif()
set(PIMOLY_INSTALL_ASSETS ${CMAKE_INSTALL_DATADIR}/pimoly/assets)

install(TARGETS pimoly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(PIMOLY_BUILD_SERVER)
  install(TARGETS pimoly-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The art and sounds of the engine's demo scene are the tests' (tests/support/demo/): not installed.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${PIMOLY_INSTALL_ASSETS}
  REGEX "/assets/atlas/demo$" EXCLUDE)
# The synthesised sounds go next to the packaged assets: one root once installed.
install(DIRECTORY ${PIMOLY_GENERATED_ASSETS}/ DESTINATION ${PIMOLY_INSTALL_ASSETS} PATTERN ".stamp" EXCLUDE
  PATTERN "demo_*" EXCLUDE)
install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\"
    \"-DROOT=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PIMOLY_INSTALL_ASSETS}\"
    -P \"${CMAKE_SOURCE_DIR}/cmake/FolderIndex.cmake\" COMMAND_ERROR_IS_FATAL ANY)")

# The backend's content and console definitions, for pimoly-server to find by its own location too.
if(PIMOLY_BUILD_SERVER)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pimoly/content
    REGEX "/content/banners/src$" EXCLUDE)
  install(FILES ${CMAKE_SOURCE_DIR}/server/console.json DESTINATION ${CMAKE_INSTALL_DATADIR}/pimoly)
  # The web build is made apart (scripts/build-web.sh) and goes in when it is there at install time; the
  # server answers /play/ with 404 without it.
  install(DIRECTORY ${PIMOLY_SERVER_WEB_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pimoly/web OPTIONAL
    PATTERN ".*" EXCLUDE)
  # The systemd user unit (`systemctl --user start pimoly-server`). systemd wants the executable's absolute
  # path, so the unit is written when installing, with the prefix installed to (the .deb's is /usr); a tree
  # moved afterwards needs its unit edited.
  install(CODE "set(PIMOLY_SERVER_EXECUTABLE \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pimoly-server\")
    set(_pimoly_unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/pimoly-server.service\")
    message(STATUS \"Installing: \${_pimoly_unit}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/packaging/pimoly-server.service.in\" \"\${_pimoly_unit}\" @ONLY)")
endif()

# The menu entry and its icon: the runner itself, rasterised from its own drawing.
set(PIMOLY_ICON ${CMAKE_BINARY_DIR}/icon/pimoly.png)
set(PIMOLY_ICON_SOURCE ${CMAKE_SOURCE_DIR}/assets/atlas/tamo_normal/walk_0.svg)
add_custom_command(OUTPUT ${PIMOLY_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icon
  COMMAND pimoly-svg-to-png ${PIMOLY_ICON_SOURCE} ${PIMOLY_ICON} 256 256
  DEPENDS pimoly-svg-to-png ${PIMOLY_ICON_SOURCE}
  COMMENT "Rasterising the menu icon"
  VERBATIM)
add_custom_target(pimoly_icon ALL DEPENDS ${PIMOLY_ICON})
install(FILES ${PIMOLY_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pimoly.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# cpack -G DEB: a .deb of the same tree under /usr, its library dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME pimoly)
set(CPACK_PACKAGE_VENDOR "Pimoly")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One-touch endless runner")
set(CPACK_PACKAGE_DESCRIPTION "Pimoly is a casual 2D endless runner played with one touch: jump over holes and
obstacles, collect coins, buy skins. Includes pimoly-server, the game's local backend.")
set(CPACK_PACKAGE_CONTACT "Pimoly developers <pimoly@example.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts are read from the system's font folders; the game draws with the default one when these are absent.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-comfortaa, fonts-mplus, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "openssl")
include(CPack)
