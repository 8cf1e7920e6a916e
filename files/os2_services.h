// The few OS/2 system and C-library services that the OS/2 flavour of the
// file layer and the program's start need. One implementation calls the real
// system (os2_services_os2.cc, OS/2 toolchains only); the host one
// (os2_services_host.cc) stands in for it elsewhere, so that the OS/2 rules
// run and are tested on any POSIX machine.
#pragma once

#include <cstddef>
#include <cstdio>

// Handle types as the handle query reports them: the low byte is the kind,
// the high byte carries flags such as the network flag.
inline constexpr unsigned long os2_handle_file = 0x00;
inline constexpr unsigned long os2_handle_device = 0x01;
inline constexpr unsigned long os2_handle_pipe = 0x02;
inline constexpr unsigned long os2_handle_network = 0x8000;

// The current disk, numbered from 1 for drive A.
unsigned long os2_disk_current_query();

// Writes the type of the stream's handle to `type`; false when the query fails.
bool os2_handle_type_query(std::FILE* stream, unsigned long* type);

// The start-up expansion of wildcards in the arguments: every argument after
// the first that holds '*' or '?' is replaced by the matching files (no
// directories, hidden or system files) in ascending byte order; one that
// begins with '"' or matches nothing stays as it is. The new vector and its
// names live until the process ends.
void os2_arguments_expand(int& argc, char**& argv);

// The C library's case tables: lowering one character, and comparing two
// names without regard to case (sign as for strcmp).
int os2_character_lower(int c);
int os2_name_compare(const char* first, const char* second);

// A name for a new temporary file, written to `area`; false when none can be
// made or it does not fit in `area_size` characters with the terminator.
bool os2_temp_name_make(char* area, std::size_t area_size);

// 1 when the descriptor is a character device, as the C library's isatty.
int os2_terminal_check(int descriptor);

#if !defined(__OS2__)
// Host only: what the stand-ins report, for tests. The drive is a letter
// (either case); the default is C. A handle type below 0 (the default) makes
// the query report the stream's real kind: a regular file 0, a character
// device 1, a pipe or socket 2.
void os2_host_drive_set(char letter);
void os2_host_handle_type_set(long type);
#endif
