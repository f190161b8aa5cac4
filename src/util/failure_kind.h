#pragma once

namespace util {

// What kind of failure was caught, as the player is told of it.
enum class FailureKind { offline, timeout, diskFull, readOnly, noPermission, unreadable, other };

}  // namespace util
