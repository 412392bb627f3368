// The generator of the ink codec's code-table resources: the bytes of tables 11501 and 11502.
#pragma once

#include <cstdint>
#include <vector>

// The resource bytes of code table `id` (11501 or 11502); empty for any other id.
// Deterministic: the same id always gives the same bytes.
std::vector<std::uint8_t> GenerateInkCodeTable(int id);
