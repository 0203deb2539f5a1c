# Install rules: the programs, the desktop entries, the icons, the AppStream metadata, the manual
# pages and the Debian documentation files; then the package settings.

include(GNUInstallDirs)

set(FOTOMANTA_APP_ID org.fotomanta.Fotomanta)
set(FOTOMANTA_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
# Debian keeps a package's documentation under the package's name, which is lower case.
set(FOTOMANTA_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/fotomanta)
# The umask of whoever installs must not decide the permissions of the directories made.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS fotomanta-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET fotomanta)
  install(TARGETS fotomanta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET fotomanta-gallery)
  install(TARGETS fotomanta-gallery RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${FOTOMANTA_DATA_DIR}/${FOTOMANTA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${FOTOMANTA_DATA_DIR}/${FOTOMANTA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The icon theme looks the icon up by the desktop entry's Icon name, the application id.
set(FOTOMANTA_ICON_SIZES 16 24 32 48 128)
foreach(size IN LISTS FOTOMANTA_ICON_SIZES)
  install(FILES ${FOTOMANTA_DATA_DIR}/icons/png/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${FOTOMANTA_APP_ID}.png)
endforeach()
install(FILES ${FOTOMANTA_DATA_DIR}/icons/fotomanta.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
        RENAME ${FOTOMANTA_APP_ID}.svg)

# The gallery window: its own menu entry (which opens saved pages), metadata and icon.
set(FOTOMANTA_GALLERY_ID org.fotomanta.Gallery)
if(TARGET fotomanta-gallery)
  install(FILES ${FOTOMANTA_DATA_DIR}/${FOTOMANTA_GALLERY_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES ${FOTOMANTA_DATA_DIR}/${FOTOMANTA_GALLERY_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  foreach(size IN LISTS FOTOMANTA_ICON_SIZES)
    install(FILES ${FOTOMANTA_DATA_DIR}/icons/gallery-png/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${FOTOMANTA_GALLERY_ID}.png)
  endforeach()
  install(FILES ${FOTOMANTA_DATA_DIR}/icons/fotomanta-gallery.svg
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
          RENAME ${FOTOMANTA_GALLERY_ID}.svg)
endif()

# The browser's way in: fotomanta-host, a helper the browser starts, not meant to be run by hand;
# its manifests for each browser, naming it by its installed path; the extension unpacked where
# Debian's chromium loads it by itself, and once more for Load unpacked in Chrome and Edge.
if(TARGET fotomanta-host)
  set(FOTOMANTA_HOST_DIR lib/fotomanta)
  install(TARGETS fotomanta-host RUNTIME DESTINATION ${FOTOMANTA_HOST_DIR})
  set(FOTOMANTA_INSTALLED_HOST /usr/${FOTOMANTA_HOST_DIR}/fotomanta-host)
  set(FOTOMANTA_MANIFEST_DIR ${PROJECT_BINARY_DIR}/browser-hosts)
  set(manifest_head "{\n  \"name\": \"org.fotomanta.gallery\",\n  \"description\": \"Fotomanta: hands the browser's item page to the Fotomanta gallery window\",\n  \"path\": \"${FOTOMANTA_INSTALLED_HOST}\",\n  \"type\": \"stdio\",\n")
  file(WRITE ${FOTOMANTA_MANIFEST_DIR}/chromium/org.fotomanta.gallery.json
       "${manifest_head}  \"allowed_origins\": [\n    \"chrome-extension://ecijmegjihemgnecdimnddnclfkgnipd/\"\n  ]\n}\n")
  file(WRITE ${FOTOMANTA_MANIFEST_DIR}/firefox/org.fotomanta.gallery.json
       "${manifest_head}  \"allowed_extensions\": [\n    \"fotomanta@fotomanta.org\"\n  ]\n}\n")
  # The /etc manifests are the package's configuration files (CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA).
  set(FOTOMANTA_ETC_MANIFESTS /etc/chromium/native-messaging-hosts /etc/opt/chrome/native-messaging-hosts
                              /etc/opt/edge/native-messaging-hosts)
  foreach(folder IN LISTS FOTOMANTA_ETC_MANIFESTS)
    install(FILES ${FOTOMANTA_MANIFEST_DIR}/chromium/org.fotomanta.gallery.json DESTINATION ${folder})
  endforeach()
  install(FILES ${FOTOMANTA_MANIFEST_DIR}/firefox/org.fotomanta.gallery.json
          DESTINATION lib/mozilla/native-messaging-hosts)
  # Chrome's and Edge's folders are under /etc/opt, which Debian keeps for /opt's packages.
  install(FILES ${FOTOMANTA_DATA_DIR}/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME fotomanta)
  set(conffiles "")
  foreach(folder IN LISTS FOTOMANTA_ETC_MANIFESTS)
    string(APPEND conffiles "${folder}/org.fotomanta.gallery.json\n")
  endforeach()
  file(WRITE ${FOTOMANTA_MANIFEST_DIR}/conffiles "${conffiles}")
  if(EXISTS ${PROJECT_SOURCE_DIR}/browser)
    foreach(destination share/chromium/extensions/fotomanta share/fotomanta/browser)
      install(DIRECTORY ${PROJECT_SOURCE_DIR}/browser/ DESTINATION ${destination})
    endforeach()
  endif()
endif()

# Manual pages and the Debian changelog are installed compressed, as Debian requires; -n keeps
# the name and time stamp out of the gzip header so that the bytes depend on the content only.
find_program(FOTOMANTA_GZIP gzip REQUIRED)
function(fotomanta_gzip source name)
  add_custom_command(OUTPUT ${FOTOMANTA_GZ_DIR}/${name}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${FOTOMANTA_GZ_DIR}/${name}
                     COMMAND ${FOTOMANTA_GZIP} -9 -n -f ${FOTOMANTA_GZ_DIR}/${name}
                     DEPENDS ${source} VERBATIM)
endfunction()

set(FOTOMANTA_GZ_DIR ${PROJECT_BINARY_DIR}/gz)
file(MAKE_DIRECTORY ${FOTOMANTA_GZ_DIR})
set(FOTOMANTA_MAN_PAGES fotomanta-cli.1)
if(TARGET fotomanta)
  list(APPEND FOTOMANTA_MAN_PAGES fotomanta.1)
endif()
if(TARGET fotomanta-gallery)
  list(APPEND FOTOMANTA_MAN_PAGES fotomanta-gallery.1)
endif()
set(FOTOMANTA_GZ_FILES)
foreach(page IN LISTS FOTOMANTA_MAN_PAGES)
  fotomanta_gzip(${FOTOMANTA_DATA_DIR}/man/${page} ${page})
  list(APPEND FOTOMANTA_GZ_FILES ${FOTOMANTA_GZ_DIR}/${page}.gz)
  install(FILES ${FOTOMANTA_GZ_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
fotomanta_gzip(${FOTOMANTA_DATA_DIR}/debian/changelog changelog.Debian)
list(APPEND FOTOMANTA_GZ_FILES ${FOTOMANTA_GZ_DIR}/changelog.Debian.gz)
add_custom_target(fotomanta_compressed_docs ALL DEPENDS ${FOTOMANTA_GZ_FILES})

install(FILES ${FOTOMANTA_GZ_DIR}/changelog.Debian.gz ${FOTOMANTA_DATA_DIR}/debian/copyright
        DESTINATION ${FOTOMANTA_DOC_DIR})

include(FotomantaPackage)
