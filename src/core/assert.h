// Internal consistency checks: a failed check prints the system's message and ends the
// program.
#pragma once

[[noreturn]] void vornali_assert_failed(const char *expression, const char *file, int line);

#define VORNALI_ASSERT(expr) ((expr) ? (void)0 : vornali_assert_failed(#expr, __FILE__, __LINE__))
