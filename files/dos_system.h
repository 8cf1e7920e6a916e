// What the DOS-family rules of the file layer (the OS/2 and Windows flavours,
// dos_*.cc) need from their system: one implementation per flavour
// (dos_system_os2.cc over the OS/2 services, dos_system_windows.cc over
// Win32). Internal to the file layer.
#pragma once

#include <cstddef>
#include <cstdio>

// The lower-case letter of the current drive, or 0 when the current
// directory lies on no drive.
char dos_drive_current();

// Opens a stream as the flavour's C library must, for the layer's rules:
// on Windows always in binary mode, so that no byte is translated.
std::FILE* dos_stream_open(const char* name, const char* mode);

// Whether the open stream is a disk file, neither a device nor a pipe; a
// file on the network counts as one.
bool dos_stream_disk_check(std::FILE* stream);

// The C library's case tables: lowering one character, and comparing two
// names without regard to case (sign as for strcmp).
int dos_character_lower(int c);
int dos_name_compare(const char* first, const char* second);

// A name for a new temporary file, written to `area`; false, with nothing
// left behind, when none can be made or it does not fit in `area_size`
// characters with the terminator. Windows reserves the name by creating an
// empty file, which dos_temp_name_drop removes again when the caller gives
// the name up; on OS/2 nothing exists until the caller creates it.
bool dos_temp_name_make(char* area, std::size_t area_size);
void dos_temp_name_drop(const char* name);
