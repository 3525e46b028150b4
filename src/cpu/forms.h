// Addressing-mode sets as token lists, for stamping out one handler per form.
// VORNALI_EA_<SET>(X, args...) expands to X(args..., token) for every token of the set.
//
// Each set is written once, as VORNALI_EA_LIST_<SET>(PUT, X, args...), which calls PUT once
// per token. A macro cannot expand inside its own expansion, so a source x destination
// product (a set whose X walks a second set) needs the second walk to go through other
// names: the "2" forms below are that second walk, made from the same lists with their own
// PUT. Both levels therefore always name the same tokens. A set cannot be walked inside a
// walk of that same set: the inner name would be left unexpanded and the build stops there.
#pragma once

#define VORNALI_EA_LIST_ALL(PUT, ...) PUT(dn, __VA_ARGS__) PUT(an, __VA_ARGS__) PUT(ind, __VA_ARGS__) PUT(postinc, __VA_ARGS__) PUT(postinc7, __VA_ARGS__) PUT(predec, __VA_ARGS__) PUT(predec7, __VA_ARGS__) PUT(disp, __VA_ARGS__) PUT(index, __VA_ARGS__) PUT(absw, __VA_ARGS__) PUT(absl, __VA_ARGS__) PUT(pcdisp, __VA_ARGS__) PUT(pcindex, __VA_ARGS__) PUT(imm, __VA_ARGS__)
#define VORNALI_EA_LIST_DATA(PUT, ...) PUT(dn, __VA_ARGS__) PUT(ind, __VA_ARGS__) PUT(postinc, __VA_ARGS__) PUT(postinc7, __VA_ARGS__) PUT(predec, __VA_ARGS__) PUT(predec7, __VA_ARGS__) PUT(disp, __VA_ARGS__) PUT(index, __VA_ARGS__) PUT(absw, __VA_ARGS__) PUT(absl, __VA_ARGS__) PUT(pcdisp, __VA_ARGS__) PUT(pcindex, __VA_ARGS__) PUT(imm, __VA_ARGS__)
#define VORNALI_EA_LIST_DATA_ALTERABLE(PUT, ...) PUT(dn, __VA_ARGS__) PUT(ind, __VA_ARGS__) PUT(postinc, __VA_ARGS__) PUT(postinc7, __VA_ARGS__) PUT(predec, __VA_ARGS__) PUT(predec7, __VA_ARGS__) PUT(disp, __VA_ARGS__) PUT(index, __VA_ARGS__) PUT(absw, __VA_ARGS__) PUT(absl, __VA_ARGS__)
#define VORNALI_EA_LIST_MEMORY_ALTERABLE(PUT, ...) PUT(ind, __VA_ARGS__) PUT(postinc, __VA_ARGS__) PUT(postinc7, __VA_ARGS__) PUT(predec, __VA_ARGS__) PUT(predec7, __VA_ARGS__) PUT(disp, __VA_ARGS__) PUT(index, __VA_ARGS__) PUT(absw, __VA_ARGS__) PUT(absl, __VA_ARGS__)
#define VORNALI_EA_LIST_ALTERABLE(PUT, ...) PUT(dn, __VA_ARGS__) PUT(an, __VA_ARGS__) PUT(ind, __VA_ARGS__) PUT(postinc, __VA_ARGS__) PUT(postinc7, __VA_ARGS__) PUT(predec, __VA_ARGS__) PUT(predec7, __VA_ARGS__) PUT(disp, __VA_ARGS__) PUT(index, __VA_ARGS__) PUT(absw, __VA_ARGS__) PUT(absl, __VA_ARGS__)
#define VORNALI_EA_LIST_CONTROL(PUT, ...) PUT(ind, __VA_ARGS__) PUT(disp, __VA_ARGS__) PUT(index, __VA_ARGS__) PUT(absw, __VA_ARGS__) PUT(absl, __VA_ARGS__) PUT(pcdisp, __VA_ARGS__) PUT(pcindex, __VA_ARGS__)
#define VORNALI_EA_LIST_CONTROL_ALTERABLE(PUT, ...) PUT(ind, __VA_ARGS__) PUT(disp, __VA_ARGS__) PUT(index, __VA_ARGS__) PUT(absw, __VA_ARGS__) PUT(absl, __VA_ARGS__)

// PUT of each level: the token goes last, after the caller's arguments.
#define VORNALI_EA_PUT(TOKEN, X, ...) X(__VA_ARGS__, TOKEN)
#define VORNALI_EA_PUT2(TOKEN, X, ...) X(__VA_ARGS__, TOKEN)

#define VORNALI_EA_ALL(X, ...) VORNALI_EA_LIST_ALL(VORNALI_EA_PUT, X, __VA_ARGS__)
#define VORNALI_EA_DATA(X, ...) VORNALI_EA_LIST_DATA(VORNALI_EA_PUT, X, __VA_ARGS__)
#define VORNALI_EA_DATA_ALTERABLE(X, ...) VORNALI_EA_LIST_DATA_ALTERABLE(VORNALI_EA_PUT, X, __VA_ARGS__)
#define VORNALI_EA_MEMORY_ALTERABLE(X, ...) VORNALI_EA_LIST_MEMORY_ALTERABLE(VORNALI_EA_PUT, X, __VA_ARGS__)
#define VORNALI_EA_ALTERABLE(X, ...) VORNALI_EA_LIST_ALTERABLE(VORNALI_EA_PUT, X, __VA_ARGS__)
#define VORNALI_EA_CONTROL(X, ...) VORNALI_EA_LIST_CONTROL(VORNALI_EA_PUT, X, __VA_ARGS__)
#define VORNALI_EA_CONTROL_ALTERABLE(X, ...) VORNALI_EA_LIST_CONTROL_ALTERABLE(VORNALI_EA_PUT, X, __VA_ARGS__)

#define VORNALI_EA_ALL2(X, ...) VORNALI_EA_LIST_ALL(VORNALI_EA_PUT2, X, __VA_ARGS__)
#define VORNALI_EA_DATA2(X, ...) VORNALI_EA_LIST_DATA(VORNALI_EA_PUT2, X, __VA_ARGS__)
#define VORNALI_EA_DATA_ALTERABLE2(X, ...) VORNALI_EA_LIST_DATA_ALTERABLE(VORNALI_EA_PUT2, X, __VA_ARGS__)
#define VORNALI_EA_MEMORY_ALTERABLE2(X, ...) VORNALI_EA_LIST_MEMORY_ALTERABLE(VORNALI_EA_PUT2, X, __VA_ARGS__)
#define VORNALI_EA_ALTERABLE2(X, ...) VORNALI_EA_LIST_ALTERABLE(VORNALI_EA_PUT2, X, __VA_ARGS__)
#define VORNALI_EA_CONTROL2(X, ...) VORNALI_EA_LIST_CONTROL(VORNALI_EA_PUT2, X, __VA_ARGS__)
#define VORNALI_EA_CONTROL_ALTERABLE2(X, ...) VORNALI_EA_LIST_CONTROL_ALTERABLE(VORNALI_EA_PUT2, X, __VA_ARGS__)
