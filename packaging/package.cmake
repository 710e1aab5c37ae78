# The Debian package: built by `cpack -G DEB` (see scripts/package.sh).
set(CPACK_PACKAGE_NAME drevlin)
set(CPACK_PACKAGE_VENDOR "Drevlin")
set(CPACK_PACKAGE_CONTACT "Drevlin developers <drevlin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Heuristic scanner for suspicious 32-bit Windows executables")
set(CPACK_PACKAGE_DESCRIPTION
    "Walks a folder tree, rates every 32-bit Windows executable by heuristic points, lists the suspicious\nones with a level and the company name, writes a log into the scanned folder and moves ticked files\ninto a quarantine folder. A window with a Chinese interface (drevlin) and a command (drevlin-scan).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies come from the binaries themselves; the window also
# needs a face for simplified Chinese, and Qt's Chinese texts are welcome.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
