/*
 * Identifies an open file through its descriptor, so that two names for one file give equal
 * identities.
 */
#include <sys/stat.h>

#include "files/files.h"

// The device and the inode.
bool file_identity_get(int descriptor, FileIdentity& identity) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) return false;
  identity.volume = static_cast<unsigned long long>(status.st_dev);
  identity.index = static_cast<unsigned long long>(status.st_ino);
  return true;
}
