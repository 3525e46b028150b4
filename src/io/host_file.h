// Files of the host's file system read by the machine's loaders (disk images, the Kickstart
// file, change files) and listed by the file browser. Only regular files are opened: a named
// pipe or a device in their place would block the program in open() or feed it without end.
#pragma once
#include <cstdio>

// Text of a refused kind of file, as the reason a load gives.
extern const char *const not_a_regular_file;

// Opens path for reading when it is a regular file, without ever blocking on what it names.
// Returns a descriptor, or -1 with *why (when why is not null) set to the reason: the
// system's (strerror) or not_a_regular_file; errno is then the system's error (ENOENT when
// nothing is there), or EINVAL for a file of another kind.
int open_regular_file(const char *path, const char **why);
// The same as a buffered file in mode "rb"; null with *why set.
std::FILE *fopen_regular_file(const char *path, const char **why);
// 1 when path names a regular file (following links), else 0.
int is_regular_file(const char *path);
