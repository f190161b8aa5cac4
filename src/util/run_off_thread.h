#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace util {

// Calls `done` with the future's result on `context`'s thread once it is ready, only while
// `context` lives: a result that comes after it is gone is dropped. Work still running at
// quit is waited for where the app drains the thread pool.
template <typename T, typename Done>
void whenReady(QObject *context, QFuture<T> future, Done done) {
  auto *watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                   [watcher, done = std::move(done)]() mutable {
                     watcher->deleteLater();
                     done(watcher->result());
                   });
  watcher->setFuture(std::move(future));
}

// Runs `work` on the global thread pool; its result goes to `done` as whenReady says.
template <typename Work, typename Done>
void runOffThread(QObject *context, Work work, Done done) {
  whenReady(context, QtConcurrent::run(std::move(work)), std::move(done));
}

}  // namespace util
