# The Windows zip (cpack -G ZIP in the build folder): flatten.exe with
# flatten.ini beside it, where it looks for it, the README and the Windows
# manual (the man page rendered for Windows) as plain text, all in one
# folder; the two texts with CR LF line ends.
find_program(FLATTEN_GROFF groff REQUIRED)
set(manual_lf ${PROJECT_BINARY_DIR}/flatten.lf.txt)
set(manual_text ${PROJECT_BINARY_DIR}/flatten.txt)
set(readme_text ${PROJECT_BINARY_DIR}/README.txt)
set(crlf ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake)
add_custom_command(OUTPUT ${manual_text}
  COMMAND ${FLATTEN_GROFF} -man -Tascii -rwindows=1 -P-c -P-b -P-u
          ${PROJECT_SOURCE_DIR}/doc/flatten.1 > ${manual_lf}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${manual_lf} -DOUTPUT=${manual_text} -P ${crlf}
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/flatten.1 ${crlf}
  VERBATIM)
add_custom_command(OUTPUT ${readme_text}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${readme_text}
          -P ${crlf}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${crlf}
  VERBATIM)
add_custom_target(manual_text ALL DEPENDS ${manual_text} ${readme_text})

install(TARGETS flatten RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/flatten.ini ${manual_text} ${readme_text} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)  # the debug information is not for users
set(CPACK_PACKAGE_NAME flatten)
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_PACKAGE_FILE_NAME flatten-${PROJECT_VERSION}-windows-x86_64)
include(CPack)
