#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace util {

// Where failures of work that nobody waits for go (settings writes, thumbnail renders).
// The error log installs itself here at start-up; before that they go to the debug output.
using AsyncErrorHook =
    std::function<void(const QString &message, const std::optional<QString> &trace)>;

// Replaces the hook; an empty hook restores the debug output.
void setAsyncErrorHook(AsyncErrorHook hook);
// Hands a failure to the hook; callable from any thread.
void reportAsyncError(const QString &message, const std::optional<QString> &trace = std::nullopt);

}  // namespace util
