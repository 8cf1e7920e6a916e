#include <io.h>
#include <windows.h>

#include "files/files.h"

// The volume's serial number and the file's index on it: the C library's
// stat gives no inode there.
bool file_identity_get(int descriptor, FileIdentity& identity) {
  const intptr_t handle = _get_osfhandle(descriptor);
  BY_HANDLE_FILE_INFORMATION information;
  if (handle == -1 || !GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &information))
    return false;
  identity.volume = information.dwVolumeSerialNumber;
  identity.index = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                   information.nFileIndexLow;
  return true;
}
