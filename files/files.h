// The file layer: normalisation of the names users give, the search for the
// default initialisation file, the names of nested files and small file
// services. Every name it returns lives in a static area of the layer and is
// overwritten by the next call of the same kind; callers that keep a name
// copy it. The layer never prints and never exits: failure is a null
// pointer, 0 or -1.
//
// Flavours: Linux and Cygwin follow the Unix rules; OS/2 and Windows the
// DOS-family ones (dos_*.cc), each over its own system (dos_system.h); which
// one a library is built for is known inside this layer only. What differs
// at the program's start and in the colour decision is in files/platform.h.
#pragma once

#include <cstddef>
#include <cstdio>

// Every name, line and area of the layer holds at most this many characters.
inline constexpr std::size_t filename_limit = 500;

// Start hook, called once after the options are read and before any name is
// normalised: records the home directory (on OS/2, the current drive).
void file_services_start();

// The normalised form of `name`, or null when the name is refused. `name` may
// be the result area itself.
const char* filename_normalise(const char* name);

// Finding the default initialisation file.
int readable_file_check(const char* name);
const char* path_search(const char* name, const char* variable_name);
// A default name that would exceed the limit comes back empty, a name that
// no file answers to.
const char* ini_filename_find(const char* name);
const char* extension_find(const char* name);  // points into `name`, or null

// Nested files of virtual folds. `output` holds at least 501 characters.
// Gives false when the expansion was cut at the limit: what stands in
// `output` then names some other file.
bool filename_expand(const char* text, char* output);
const char* nested_filename_build(const char* including_name, const char* name);
std::FILE* file_open(const char* name, const char* mode);
// Whether opening `name` for reading may wait for another program, as a
// FIFO's open waits for its writer: true for a FIFO, a device, anything but
// a regular file, a directory or a missing name.
bool file_open_waits(const char* name);

// Other services, unused by the flattening run.
// Null when the backup name would exceed the limit.
const char* backup_filename_make(const char* name);
// Null, with nothing created, when the name does not fit in `area_size`
// characters with the terminator; a failed stream removes the new file.
std::FILE* temp_file_create(char* name_area, std::size_t area_size, const char* mode);
int file_delete(const char* name);
int file_rename(const char* old_name, const char* new_name);
int file_mode_get(const char* name);
int file_mode_set(const char* name, int mode);
int file_readonly_check(const char* name);
int filename_compare(const char* first, const char* second);
char* filename_copy(const char* source, char* destination);

// Which file a stream is open on, for telling whether two streams read the
// same file under different names: equal identities, same file.
struct FileIdentity {
  unsigned long long volume = 0;
  unsigned long long index = 0;
  bool operator==(const FileIdentity&) const = default;
};
// False when the system tells nothing about the descriptor.
bool file_identity_get(int descriptor, FileIdentity& identity);
