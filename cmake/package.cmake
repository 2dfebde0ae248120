# The Debian package: `cpack -G DEB` in a build folder makes
# tagsmith_<version>_<arch>.deb, installed under /usr.
set(CPACK_PACKAGE_NAME tagsmith)
set(CPACK_PACKAGE_VENDOR "Tagsmith")
set(CPACK_PACKAGE_CONTACT "${TAGSMITH_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shipping labels on ESC/P printers, from a DOS-style menu")
# cpack puts the one space in front of each line of the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Keeps one FROM header and up to 40 shipping addresses, and prints framed\nlabels for them on an Epson ESC/P printer from a numbered full-screen\nmenu (tagsmt32, tagsmt3, tagsmith-config). The companion tagsmith draws\nlabels as PDF, PNG, SVG or text, manages the address book and prints on\nsheets of labels and label rolls.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link, found by dpkg-shlibdeps; libcups is
# opened when a label first goes to the print service, librsvg when a
# design's first SVG is read, and the pictures need their font, so these
# are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2, librsvg2-2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, glabels-data")
include(CPack)
