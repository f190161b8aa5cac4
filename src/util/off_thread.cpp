#include "util/off_thread.h"

#include <QThread>

namespace util {

namespace detail {

std::mutex &handOffLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace detail

void startOnPool(WorkPool &pool, std::function<void()> task) {
  // The task is read only after the crossing, never by the pool's own code.
  auto held = std::make_shared<std::function<void()>>(std::move(task));
  std::lock_guard lock(detail::handOffLock());
  pool.start([held] {
    std::function<void()> taken;
    {
      std::lock_guard crossed(detail::handOffLock());
      taken = std::move(*held);
    }
    taken();
  });
}

ReturnPath::ReturnPath(QObject *context, std::function<void()> onGone)
    : target_(std::make_shared<Target>()) {
  target_->context = context;
  std::weak_ptr<Target> weak = target_;
  target_->watch =
      QObject::connect(context, &QObject::destroyed, [weak, onGone = std::move(onGone)] {
        if (auto target = weak.lock()) {
          std::lock_guard lock(detail::handOffLock());
          target->context = nullptr;
        }
        if (onGone) onGone();
      });
}

// The last path may go on any thread, but the watch is undone only on the context's own:
// undoing a connection reads its sender, which only that thread may change.
ReturnPath::Target::~Target() {
  {
    std::lock_guard lock(detail::handOffLock());
    if (!context) return;  // the watch went with the context
    if (context->thread() != QThread::currentThread()) {
      detail::post(context, [watch = watch] { QObject::disconnect(watch); });
      return;
    }
  }
  QObject::disconnect(watch);
}

}  // namespace util
