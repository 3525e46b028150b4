// The core's departures from the published 68000 cases: where the core's own rules give
// another result than the 68000 did (charges, flags the core leaves as they were, operands
// outside a rule's range), and the few published records that no 68000 can give. One
// table, shared by the family tests and vector-check; each entry names the fields that its
// rule changes and why.
#pragma once
#include <span>

#include "vector_checker.h"

namespace vectors {

std::span<const departure> core_departures();

}  // namespace vectors
