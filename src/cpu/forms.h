// Addressing-mode sets as token lists, for stamping out one handler per form.
// VORNALI_EA_<SET>(X, args...) expands to X(args..., token) for every token of the set.
// Each set exists twice (the second with suffix 2) so that two lists can be nested for
// source x destination products.
#pragma once

#define VORNALI_EA_ALL(X, ...) X(__VA_ARGS__, dn) X(__VA_ARGS__, an) X(__VA_ARGS__, ind) X(__VA_ARGS__, postinc) X(__VA_ARGS__, postinc7) X(__VA_ARGS__, predec) X(__VA_ARGS__, predec7) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl) X(__VA_ARGS__, pcdisp) X(__VA_ARGS__, pcindex) X(__VA_ARGS__, imm)
#define VORNALI_EA_DATA(X, ...) X(__VA_ARGS__, dn) X(__VA_ARGS__, ind) X(__VA_ARGS__, postinc) X(__VA_ARGS__, postinc7) X(__VA_ARGS__, predec) X(__VA_ARGS__, predec7) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl) X(__VA_ARGS__, pcdisp) X(__VA_ARGS__, pcindex) X(__VA_ARGS__, imm)
#define VORNALI_EA_DATA_ALTERABLE(X, ...) X(__VA_ARGS__, dn) X(__VA_ARGS__, ind) X(__VA_ARGS__, postinc) X(__VA_ARGS__, postinc7) X(__VA_ARGS__, predec) X(__VA_ARGS__, predec7) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl)
#define VORNALI_EA_MEMORY_ALTERABLE(X, ...) X(__VA_ARGS__, ind) X(__VA_ARGS__, postinc) X(__VA_ARGS__, postinc7) X(__VA_ARGS__, predec) X(__VA_ARGS__, predec7) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl)
#define VORNALI_EA_ALTERABLE(X, ...) X(__VA_ARGS__, dn) X(__VA_ARGS__, an) X(__VA_ARGS__, ind) X(__VA_ARGS__, postinc) X(__VA_ARGS__, postinc7) X(__VA_ARGS__, predec) X(__VA_ARGS__, predec7) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl)
#define VORNALI_EA_CONTROL(X, ...) X(__VA_ARGS__, ind) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl) X(__VA_ARGS__, pcdisp) X(__VA_ARGS__, pcindex)
#define VORNALI_EA_CONTROL_ALTERABLE(X, ...) X(__VA_ARGS__, ind) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl)

#define VORNALI_EA_ALL2(X, ...) X(__VA_ARGS__, dn) X(__VA_ARGS__, an) X(__VA_ARGS__, ind) X(__VA_ARGS__, postinc) X(__VA_ARGS__, postinc7) X(__VA_ARGS__, predec) X(__VA_ARGS__, predec7) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl) X(__VA_ARGS__, pcdisp) X(__VA_ARGS__, pcindex) X(__VA_ARGS__, imm)
#define VORNALI_EA_DATA2(X, ...) X(__VA_ARGS__, dn) X(__VA_ARGS__, ind) X(__VA_ARGS__, postinc) X(__VA_ARGS__, postinc7) X(__VA_ARGS__, predec) X(__VA_ARGS__, predec7) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl) X(__VA_ARGS__, pcdisp) X(__VA_ARGS__, pcindex) X(__VA_ARGS__, imm)
#define VORNALI_EA_DATA_ALTERABLE2(X, ...) X(__VA_ARGS__, dn) X(__VA_ARGS__, ind) X(__VA_ARGS__, postinc) X(__VA_ARGS__, postinc7) X(__VA_ARGS__, predec) X(__VA_ARGS__, predec7) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl)
#define VORNALI_EA_MEMORY_ALTERABLE2(X, ...) X(__VA_ARGS__, ind) X(__VA_ARGS__, postinc) X(__VA_ARGS__, postinc7) X(__VA_ARGS__, predec) X(__VA_ARGS__, predec7) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl)
#define VORNALI_EA_ALTERABLE2(X, ...) X(__VA_ARGS__, dn) X(__VA_ARGS__, an) X(__VA_ARGS__, ind) X(__VA_ARGS__, postinc) X(__VA_ARGS__, postinc7) X(__VA_ARGS__, predec) X(__VA_ARGS__, predec7) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl)
#define VORNALI_EA_CONTROL2(X, ...) X(__VA_ARGS__, ind) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl) X(__VA_ARGS__, pcdisp) X(__VA_ARGS__, pcindex)
#define VORNALI_EA_CONTROL_ALTERABLE2(X, ...) X(__VA_ARGS__, ind) X(__VA_ARGS__, disp) X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl)
