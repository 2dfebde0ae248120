/*
 * Redraws one status line on standard error as a run reports its counts. due() decides whether a
 * report is shown, show() draws it and done() wipes it. drawing() has to come before drawn() and
 * printed(), since it sets the total and the start for the time left.
 */
#include "companion/progress.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace tagsmith::cli {
namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kEvery = std::chrono::milliseconds(200);

}  // namespace

Progress::Progress(bool quiet) : on_(!quiet && ::isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() { done(); }

// A true answer also starts the next 200 ms wait, so ask only when about to show.
bool Progress::due() {
  if (!on_) return false;
  const auto now = Clock::now();
  if (now - start_ < kQuietStart || now - last_ < kEvery) return false;
  last_ = now;
  return true;
}

void Progress::show(const std::string& text) {
  // Carriage return, the line, and the rest of the old one cleared.
  std::fprintf(stderr, "\r%s\x1b[K", text.c_str());
  std::fflush(stderr);
  shown_ = true;
}

std::string Progress::time_left(std::size_t done) const {
  // Also keeps the unsigned subtraction below from wrapping. With 40 of 100 labels made in 8 s, 8
  // / 40 * 60 gives "about 12 s left".
  if (done == 0 || total_ <= done) return "";
  const double spent = std::chrono::duration<double>(Clock::now() - drawing_).count();
  const double left = spent / static_cast<double>(done) * static_cast<double>(total_ - done);
  return ", about " + std::to_string(std::lround(left)) + " s left";
}

void Progress::checked(std::size_t rows) {
  if (due()) show("tagsmith: " + std::to_string(rows) + " rows read and checked");
}

void Progress::drawing(std::size_t total) {
  total_ = total;
  drawing_ = Clock::now();
}

void Progress::drawn(std::size_t labels, int sheets) {
  if (!due()) return;
  show("tagsmith: " + std::to_string(labels) + " of " + std::to_string(total_) + " labels, " +
       std::to_string(sheets) + " pages written" + time_left(labels));
}

void Progress::printed(std::size_t labels) {
  if (!due()) return;
  show("tagsmith: " + std::to_string(labels) + " of " + std::to_string(total_) + " labels printed" +
       time_left(labels));
}

// Does nothing unless a line is showing, so calling it again, as the destructor does, is harmless.
void Progress::done() {
  if (!shown_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace tagsmith::cli
