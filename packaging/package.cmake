# The Debian package: built by `cpack -G DEB` (see scripts/package.sh).
set(CPACK_PACKAGE_NAME drevlin)
set(CPACK_PACKAGE_VENDOR "Drevlin")
# There is no public address yet; .invalid says so rather than pretending.
set(CPACK_PACKAGE_CONTACT "Drevlin developers <drevlin@drevlin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Heuristic scanner for suspicious 32-bit Windows executables")
# Lines under 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Walks a folder tree, rates every 32-bit Windows executable by heuristic\npoints, lists the suspicious ones with a level and the company name, writes\na log into the scanned folder and moves ticked files into a quarantine\nfolder. A window with a Chinese interface (drevlin) and a command\n(drevlin-scan).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies come from the binaries themselves; the window also
# needs a face for simplified Chinese, and Qt's Chinese texts are welcome.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
# xdg-user-dirs names the download folder the user unit watches.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-user-dirs")
set(CPACK_STRIP_FILES ON)
# Folders as Debian's policy has them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
