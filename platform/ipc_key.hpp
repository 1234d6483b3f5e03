#pragma once
// The per-run key every call must carry: 256 random bits from the kernel.
#include <string>

namespace platform {

// A fresh key as 64 hex digits.
std::string make_ipc_key();
// Compares in time independent of where the texts differ.
bool keys_equal(const std::string& a, const std::string& b);

}  // namespace platform
