/*
 * Keeps one process-wide hook behind a mutex and sends reported failures to it, or to the debug
 * output when it is empty.
 */
#include "util/async_error.h"

#include <QDebug>

#include <mutex>

namespace util {

namespace {

std::mutex hookMutex;

AsyncErrorHook &currentHook() {
  static AsyncErrorHook hook;
  return hook;
}

}  // namespace

void setAsyncErrorHook(AsyncErrorHook hook) {
  std::lock_guard lock(hookMutex);
  currentHook() = std::move(hook);
}

void reportAsyncError(const QString &message, const std::optional<QString> &trace) {
  AsyncErrorHook hook;
  {
    std::lock_guard lock(hookMutex);
    hook = currentHook();
  }
  // Called on a copy after the lock is released, so the hook may itself report or replace the hook
  // without deadlock.
  if (hook) {
    hook(message, trace);
  } else {
    qDebug().noquote() << "Unhandled asynchronous error:" << message;
  }
}

}  // namespace util
