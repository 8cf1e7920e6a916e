# Run by cpack after staging the install tree (CPACK_PRE_BUILD_SCRIPTS): turns
# the relocatable tree into the Debian layout. Other generators keep it as is.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root ${CPACK_TEMPORARY_DIRECTORY})
set(usr ${root}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${usr}/share/doc/${CPACK_PACKAGE_NAME})

# The changelog's newest entry must be the version being packaged.
set(version ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
file(STRINGS ${CPACK_FLATTEN_DEBIAN_DIR}/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^${CPACK_PACKAGE_NAME} \\(${version}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: the newest entry is not ${version}: ${top}")
endif()

# gzip -n: no name or time stamp, so the same input gives the same package.
function(gzip_to source target)
  execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD ${target} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# The initialisation file is a conffile in /etc, so local edits survive
# upgrades; the link keeps it where the program looks, beside itself.
file(MAKE_DIRECTORY ${root}/etc/${CPACK_PACKAGE_NAME})
file(RENAME ${usr}/bin/flatten.ini ${root}/etc/${CPACK_PACKAGE_NAME}/flatten.ini)
file(CREATE_LINK /etc/${CPACK_PACKAGE_NAME}/flatten.ini ${usr}/bin/flatten.ini SYMBOLIC)

gzip_to(${usr}/share/man/man1/flatten.1 ${usr}/share/man/man1/flatten.1.gz)
file(REMOVE ${usr}/share/man/man1/flatten.1)

# Debian's zsh reads packaged completion from vendor-completions.
file(MAKE_DIRECTORY ${usr}/share/zsh/vendor-completions)
file(RENAME ${usr}/share/zsh/site-functions/_flatten ${usr}/share/zsh/vendor-completions/_flatten)
file(REMOVE_RECURSE ${usr}/share/zsh/site-functions)

gzip_to(${CPACK_FLATTEN_DEBIAN_DIR}/changelog ${doc}/changelog.Debian.gz)
