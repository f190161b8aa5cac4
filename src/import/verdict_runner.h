#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "import/importer.h"

namespace import {

// Judges parsed puzzles with classifyParsed on the global thread pool (long texts are read
// there first), one at a time, and hands each verdict back on the thread that made the
// runner through a queued call. Only the newest request is answered: a request still
// waiting is replaced by a newer one, and a verdict that comes after a newer request, a
// cancel or the runner's end is dropped.
class VerdictRunner {
 public:
  // error: what the classification threw (no engine to run); the result is then refused
  // as classifierFailed.
  using Done = std::function<void(ImportResult result, std::exception_ptr error)>;

  VerdictRunner();
  ~VerdictRunner();
  VerdictRunner(const VerdictRunner &) = delete;
  VerdictRunner &operator=(const VerdictRunner &) = delete;

  // done: nothing when no format reads the text.
  using TextDone =
      std::function<void(std::optional<ImportResult> result, std::exception_ptr error)>;

  void judge(ParsedPuzzle parsed, Done done);
  // Reads the text with the detector there as well (as X when asked and it reads a normal
  // puzzle), then judges what it read: for texts too long to read on the UI thread.
  void judgeText(QString text, bool asX, TextDone done);
  void cancel();
  // A request waits for its verdict.
  bool busy() const { return static_cast<bool>(done_); }

 private:
  struct Shared;
  static void work(const std::shared_ptr<Shared> &shared);
  void deliver(uint64_t serial, std::optional<ImportResult> result, std::exception_ptr error);
  template <typename Request>
  void request(Request request, TextDone done);

  QObject context_;
  std::shared_ptr<Shared> shared_;
  uint64_t serial_ = 0;
  TextDone done_;
};

}  // namespace import
