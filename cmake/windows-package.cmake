# The Windows zip (cpack -G ZIP in the build folder): flatten.exe with
# flatten.ini beside it, where it looks for it, the README and the man page
# rendered as plain text, all in one folder.
find_program(FLATTEN_GROFF groff REQUIRED)
set(manual_text ${PROJECT_BINARY_DIR}/flatten.txt)
add_custom_command(OUTPUT ${manual_text}
  COMMAND ${FLATTEN_GROFF} -man -Tascii -P-c -P-b -P-u ${PROJECT_SOURCE_DIR}/doc/flatten.1
          > ${manual_text}
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/flatten.1
  VERBATIM)
add_custom_target(manual_text ALL DEPENDS ${manual_text})

install(TARGETS flatten RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/flatten.ini ${manual_text} DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)  # the debug information is not for users
set(CPACK_PACKAGE_NAME flatten)
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_PACKAGE_FILE_NAME flatten-${PROJECT_VERSION}-windows-x86_64)
include(CPack)
