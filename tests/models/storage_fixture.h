#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QStringList>
#include <QtGlobal>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "models/puzzle_state.h"
#include "models/saved_game.h"
#include "sudoku_state_layout.h"
#include "util/async_error.h"

// Records and files for the storage tests, and a way to wait for a future while the
// event loop delivers what the stores post back to their thread.
namespace storage_fixture {

using namespace puzzle;
using namespace models;

inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "grivelle_storage_test";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Spins the event loop until the future has finished (at most ten seconds).
template <typename T>
bool waitFor(const QFuture<T> &future) {
  QDeadlineTimer deadline(10000);
  while (!future.isFinished() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QCoreApplication::processEvents();
  return future.isFinished();
}

// A future that has not finished gives a default result rather than blocking: the stores'
// futures finish only in this thread's event loop.
template <typename T>
T resultOf(const QFuture<T> &future) {
  const bool done = waitFor(future);
  EXPECT_TRUE(done);
  return done ? future.result() : T{};
}

inline void resultOf(const QFuture<void> &future) { EXPECT_TRUE(waitFor(future)); }

// Collects what reaches the asynchronous error hook while it lives.
class ErrorHook {
 public:
  ErrorHook() {
    util::setAsyncErrorHook([this](const QString &message, const std::optional<QString> &) {
      std::lock_guard lock(mutex_);
      messages_.append(message);
    });
  }
  ~ErrorHook() { util::setAsyncErrorHook({}); }
  QStringList messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  QStringList messages_;
};

// A valid state with box groups, `clues` given cells and `filled` player digits after them.
inline std::vector<uint8_t> sampleState(int clues = 30, int filled = 0, int seed = 0) {
  using namespace puzzle_state;
  std::vector<uint8_t> bytes(kByteSize, 0);
  for (int i = 0; i < 81; ++i) {
    const int at = i * kCellStride;
    setCellField(bytes, at, kGroupOffset, static_cast<uint32_t>((i / 27) * 3 + (i % 9) / 3));
    const uint32_t digit = static_cast<uint32_t>((i + seed) % 9 + 1);
    if (i < clues) {
      setCellField(bytes, at, kClueOffset, digit);
      setCellField(bytes, at, kGivenOffset, 1);
    } else if (i < clues + filled) {
      setCellField(bytes, at, kPlayerDigitOffset, digit);
    } else {
      setCellField(bytes, at, kPencilMaskOffset, 0x3FE);
    }
    bytes[static_cast<size_t>(at + 20)] = static_cast<uint8_t>(seed + i);  // engine's own bytes
  }
  return bytes;
}

inline QString uuidFor(int n) {
  return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// A game whose created time is n seconds into 2024 (local), with `steps` undo steps.
inline models::SavedGameFields sampleFields(int n, int steps = 0) {
  models::SavedGameFields f;
  f.uuid = uuidFor(n);
  f.created = {QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime).addSecs(n), 0};
  f.difficulty = SudokuDifficulty::hard;
  f.puzzleBytes = sampleState(30, n % 20, n);
  f.distance = distanceFromBytes(f.puzzleBytes);
  for (int i = 0; i < steps; ++i) {
    f.undoStack.push_back(
        UndoEntry{sampleState(30, i % 40, n), i % 81, SudokuMarker::pen, i % 2 == 0, false});
  }
  return f;
}

inline models::SavedGamePtr sampleGame(int n, int steps = 0) {
  return models::SavedGame::make(sampleFields(n, steps));
}

// Collects the debug lines while it lives.
class DebugLines {
 public:
  DebugLines() {
    {
      std::lock_guard lock(mutex());
      lines().clear();
    }
    previous_ =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
          std::lock_guard lock(mutex());
          lines().append(text);
        });
  }
  ~DebugLines() { qInstallMessageHandler(previous_); }
  static QStringList taken() {
    std::lock_guard lock(mutex());
    return lines();
  }

 private:
  static QStringList &lines() {
    static QStringList all;
    return all;
  }
  static std::mutex &mutex() {
    static std::mutex m;
    return m;
  }
  QtMessageHandler previous_;
};

}  // namespace storage_fixture
