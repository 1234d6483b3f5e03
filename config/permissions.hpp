#pragma once
// The resolved permission set of the application's one capability.
#include "platform/acl.hpp"

namespace quorvane {

// Built once at start from the table in permissions.cpp; read-only afterwards.
platform::PermissionSet resolved_permissions();

}  // namespace quorvane
