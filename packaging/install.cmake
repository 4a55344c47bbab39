# What `cmake --install` puts in place, and the Debian package CPack builds
# from it (scripts/package.sh). The two programs are installed by their own
# folders' rules; report templates and fonts are compiled into them.

# Menu entry and icon.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/deposit.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/deposit.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/deposit-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME deposit.png)
endforeach()

# The example settings and the script that makes a settings file from them,
# in the same layout as in the project, so the script finds its example.
install(FILES ${PROJECT_SOURCE_DIR}/config/deposit.ini.example
        DESTINATION ${CMAKE_INSTALL_DATADIR}/deposit/config)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/settings.sh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/deposit/scripts)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/deposit RENAME README.Debian)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/deposit)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME deposit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Deposit register maintainers <deposit@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Deposit register of a finance office (Persian, right to left)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The desktop program (deposit) and its administration tool (deposit-admin):
deposits, refunds, letters and reports over an embedded SQLite database or
a PostgreSQL server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt, libpq, libsodium, SQLite, CUPS...),
# as dpkg-shlibdeps finds their packages; then what is loaded at run time:
# Qt's window-system plugins, Qt's own Persian texts, the fallback font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-core, adduser")
# SQL Server through ODBC; the server's dump and restore programs for deposit-admin backup.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-odbc, tdsodbc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
