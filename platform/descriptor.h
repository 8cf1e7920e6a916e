// The calls on file descriptors that the reader and the output need, where
// every system this builds for offers them alike through its C library.
// They sit here so that no layer above includes a system header; each is
// called once per block, never per byte.
#pragma once

#include <cstddef>
#include <cstdio>

inline constexpr int standard_output_descriptor = 1;

// The descriptor a stream reads and writes through.
int stream_descriptor(std::FILE* stream);

// Reads at most `size` bytes into `to`: how many, 0 at the end of the input,
// -1 on an error. An interrupted read is tried again.
std::ptrdiff_t descriptor_read(int descriptor, char* to, std::size_t size);

// Writes every byte, resuming interrupted and partial writes; false on an
// error.
bool descriptor_write(int descriptor, const char* data, std::size_t size);

// What the system tells about the file open on a descriptor.
struct DescriptorStatus {
  bool regular = false;  // a regular file, whose reads never wait
  long long size = 0;    // in bytes, for a regular file
};
// False when the system tells nothing.
bool descriptor_status(int descriptor, DescriptorStatus& status);

// Moves the descriptor's offset `count` bytes back; false when it can't.
bool descriptor_seek_back(int descriptor, std::size_t count);

// Prepares a pipe on the descriptor for large writes; nothing happens when
// it is no pipe or the system can't.
void pipe_grow(int descriptor);
