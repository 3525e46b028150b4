/*
 * Reports a failed check on stderr, then aborts without running destructors.
 */
#include "core/assert.h"

#include <cstdio>
#include <cstdlib>

void vornali_assert_failed(const char *expression, const char *file, int line) {
  std::fprintf(stderr, "assertion \"%s\" failed: file \"%s\", line %d\n", expression, file, line);
  // Flushed first because abort need not flush streams.
  std::fflush(stderr);
  std::abort();
}
