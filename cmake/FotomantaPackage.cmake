# The Debian package: `cpack -G DEB` in a Release build tree (./build.sh package does both).

set(CPACK_PACKAGE_NAME fotomanta)
set(CPACK_PACKAGE_VENDOR "The Fotomanta developers")
set(CPACK_PACKAGE_CONTACT "The Fotomanta developers <dev@fotomanta.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL https://fotomanta.org)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download the main pictures of an online shop's item page")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The package revision; data/debian/changelog must begin with the same version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Fotomanta developers <dev@fotomanta.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://fotomanta.org)
# The dependencies are those of the binaries, as dpkg-shlibdeps finds them, and a font for the
# window: its texts are Chinese and show as boxes without a font that has them. The smaller font
# comes first, so that an install picks it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET fotomanta OR TARGET fotomanta-gallery)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
endif()
# Opening the save folder at the end of a run goes through xdg-open; Qt's translations give the
# buttons of its boxes the desktop's language; the command line's gallery mode checks https servers
# against the system's certificate store.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, ca-certificates")
if(TARGET fotomanta OR TARGET fotomanta-gallery)
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", qt6-translations-l10n")
endif()
# The browsers' host manifests in /etc are configuration files, kept when the admin changes them.
if(DEFINED FOTOMANTA_MANIFEST_DIR)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${FOTOMANTA_MANIFEST_DIR}/conffiles)
endif()
# The extended description, under the summary line.
set(CPACK_PACKAGE_DESCRIPTION
    "Fotomanta saves the main pictures of one item of an online shop. Give it
the address of an item page of the Taobao shop, or of a page built the
same way, and a save folder: it fetches the page over plain HTTP, finds
the addresses of the item's main pictures and saves them in page order as
1.jpg, 2.jpg and so on, in a new folder named after the time of day
inside the save folder.
.
The package holds the window program fotomanta, whose texts are in
Chinese, and the command-line program fotomanta-cli, which performs the
same download run from a terminal and, with --gallery, the gallery mode
below. The gallery window fotomanta-gallery,
in English and Chinese, gets the full-size gallery of today's item pages
over https or from a page saved in the browser, shows it as a grid of
pictures to tick, and saves them on a thread of its own that can be
stopped at any time.")

include(CPack)
