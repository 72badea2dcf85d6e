# The Windows installer (cpack -G NSIS, Debian's nsis) and a zip of the same
# folder: Harvelo-<version>-win64.exe and .zip in the build folder.
# The installer needs no administrator: it installs for the current user into
# %LOCALAPPDATA%\Programs\Harvelo, with a Start-menu shortcut, an uninstaller
# and the Explorer verb "Chuyển sang Excel" on .txt files.
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_FILE_NAME Harvelo-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Harvelo)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Harvelo)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_NSIS_PACKAGE_NAME Harvelo)
set(CPACK_NSIS_DISPLAY_NAME Harvelo)
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/harvelo.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/app/harvelo.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME harvelo.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_PACKAGE_EXECUTABLES harvelo Harvelo)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

# The licence page: Harvelo's own terms (LICENSE, in English and
# Vietnamese), then the third-party components' notices and the GNU licences
# they name, as Debian keeps their texts. UTF-8 with a byte order mark, which
# the Unicode installer needs to read it as UTF-8, and Windows' line ends.
set(licence_page ${PROJECT_BINARY_DIR}/nsis/licence.txt)
set(licence_text "")
foreach(part ${HARVELO_LICENCE_FILES})
    file(READ ${part} text)
    get_filename_component(name ${part} NAME)
    string(APPEND licence_text "\n\n==== ${name} ====\n\n${text}")
endforeach()
string(REPLACE "\r\n" "\n" licence_text "${licence_text}")
string(REPLACE "\n" "\r\n" licence_text "${licence_text}")
string(STRIP "${licence_text}" licence_text)
string(ASCII 239 187 191 bom)
file(WRITE ${licence_page} "${bom}${licence_text}\r\n")
set(CPACK_RESOURCE_FILE_LICENSE ${licence_page})

# The verb runs the window's program, which converts the file without showing
# a window and speaks only when the conversion fails.
set(verb "Software\\\\Classes\\\\SystemFileAssociations\\\\.txt\\\\shell\\\\Harvelo")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  WriteRegStr HKCU '${verb}' 'MUIVerb' 'Chuyển sang Excel'
  WriteRegStr HKCU '${verb}' 'Icon' '$INSTDIR\\\\harvelo.exe'
  WriteRegStr HKCU '${verb}\\\\command' '' '\\\"$INSTDIR\\\\harvelo.exe\\\" --convert \\\"%1\\\"'")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  DeleteRegKey HKCU '${verb}'")

# CMake's own installer script, made to install for the current user: it
# asks for no administrator, writes under HKCU and makes the shortcut in the
# user's Start menu. A 64-bit installer (Wine here runs 64-bit programs
# only) and Unicode, for the verb's Vietnamese name.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in template)
string(REPLACE "RequestExecutionLevel admin" "RequestExecutionLevel user" template "${template}")
string(REPLACE "SetShellVarContext all" "SetShellVarContext current" template "${template}")
string(REPLACE "HKLM \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
    "HKCU \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" template "${template}")
string(REPLACE "!define VERSION" "Target amd64-unicode\n  !define VERSION" template "${template}")
# The pages are in the language of the user's Windows where NSIS has it
# (Vietnamese among them; the first, English, elsewhere): the one question
# the script asks in words of its own is put in both.
string(REPLACE "\"@CPACK_NSIS_PACKAGE_NAME@ is already installed. $\\n$\\nDo you want to uninstall the old version before installing the new one?\""
    "$(alreadyInstalled)" template "${template}")
string(REPLACE "Function .onInit" "LangString alreadyInstalled \${LANG_ENGLISH} \"Harvelo is already installed.$\\n$\\nDo you want to uninstall the old version before installing the new one?\"
LangString alreadyInstalled \${LANG_VIETNAMESE} \"Harvelo đã được cài đặt.$\\n$\\nBạn có muốn gỡ bản cũ trước khi cài bản mới không?\"

Function .onInit" template "${template}")
file(WRITE ${PROJECT_BINARY_DIR}/nsis/NSIS.template.in "${template}")
configure_file(${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.InstallOptions.ini.in
    ${PROJECT_BINARY_DIR}/nsis/NSIS.InstallOptions.ini.in COPYONLY)
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_BINARY_DIR}/nsis)
