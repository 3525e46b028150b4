// The program's entry: the whole life of the emulator is start_program.
#include "core/machine.h"

int main(int, char **) { return start_program(); }
