// Synthesises the game's three short sounds and writes them as 16-bit mono WAV files:
// tock.wav (the check key's latch), applause.wav (a clean win) and tada.wav (any other
// win). Everything is computed here from fixed seeds, so every run writes the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 2 * std::numbers::pi;

using Samples = std::vector<double>;

void putLe(std::ofstream &out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Scales to a peak of 0.8, fades the last 5 ms and writes the RIFF file.
bool writeWav(const std::string &path, Samples samples) {
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::abs(s));
  const double gain = peak > 0 ? 0.8 / peak : 0;
  const size_t fade = std::min<size_t>(samples.size(), kRate / 200);
  for (size_t i = 0; i < fade; ++i)
    samples[samples.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  putLe(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  putLe(out, 16, 4);         // format chunk size
  putLe(out, 1, 2);          // PCM
  putLe(out, 1, 2);          // mono
  putLe(out, kRate, 4);      // sample rate
  putLe(out, kRate * 2, 4);  // bytes per second
  putLe(out, 2, 2);          // block align
  putLe(out, 16, 2);         // bits per sample
  out.write("data", 4);
  putLe(out, dataBytes, 4);
  for (double s : samples) {
    const auto value = static_cast<int16_t>(std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767));
    putLe(out, static_cast<uint16_t>(value), 2);
  }
  return static_cast<bool>(out);
}

Samples silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0); }

// A wooden knock: two damped partials and a click of noise.
Samples tock() {
  Samples out = silence(0.08);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-1, 1);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    out[i] =
        std::exp(-t / 0.012) * (std::sin(kTwoPi * 1250 * t) + 0.6 * std::sin(kTwoPi * 610 * t)) +
        (t < 0.003 ? 0.5 * noise(random) * (1 - t / 0.003) : 0);
  }
  return out;
}

// A crowd clapping: hundreds of short, brightened noise bursts at random moments, rising
// quickly and dying away.
Samples applause() {
  const double length = 2.6;
  Samples out = silence(length);
  std::mt19937 random(2026);
  std::uniform_real_distribution<double> noise(-1, 1);
  std::uniform_real_distribution<double> unit(0, 1);
  std::exponential_distribution<double> gap(90);  // claps per second
  for (double at = 0; at < length - 0.05; at += gap(random)) {
    const double loudness = 0.4 + 0.6 * unit(random);
    const double decay = 0.004 + 0.006 * unit(random);
    const auto start = static_cast<size_t>(at * kRate);
    const auto span = static_cast<size_t>(0.04 * kRate);
    double previous = 0;
    for (size_t k = 0; k < span && start + k < out.size(); ++k) {
      const double t = static_cast<double>(k) / kRate;
      const double white = noise(random);
      // A first difference lifts the highs, as a clap sounds.
      out[start + k] += loudness * std::exp(-t / decay) * (white - 0.7 * previous);
      previous = white;
    }
  }
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double rise = std::min(1.0, t / 0.25);
    const double fall = t > 1.4 ? std::exp(-(t - 1.4) / 0.35) : 1.0;
    out[i] *= rise * fall;
  }
  return out;
}

// A brass-like tone of five harmonics with a little vibrato.
void addNote(Samples &out, double start, double length, double frequency, double level) {
  const auto first = static_cast<size_t>(start * kRate);
  const auto count = static_cast<size_t>(length * kRate);
  double phase = 0;
  for (size_t k = 0; k < count && first + k < out.size(); ++k) {
    const double t = static_cast<double>(k) / kRate;
    const double attack = std::min(1.0, t / 0.015);
    const double release = std::min(1.0, (length - t) / 0.08);
    const double envelope = attack * std::max(0.0, release) * std::exp(-t / (0.6 * length));
    phase += kTwoPi * frequency * (1 + 0.004 * std::sin(kTwoPi * 5.5 * t)) / kRate;
    double tone = 0;
    for (int h = 1; h <= 5; ++h) tone += std::sin(h * phase) / h;
    out[first + k] += level * envelope * tone;
  }
}

// Two quick chords and a held one: a fanfare.
Samples tada() {
  Samples out = silence(1.3);
  const double c5 = 523.25, e5 = 659.25, g5 = 783.99, c6 = 1046.5;
  for (double f : {c5, e5, g5}) addNote(out, 0.0, 0.11, f, 0.8);
  for (double f : {c5, e5, g5, c6}) addNote(out, 0.16, 1.1, f, 1.0);
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sound_maker <output folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = writeWav(folder + "/tock.wav", tock()) &&
                  writeWav(folder + "/applause.wav", applause()) &&
                  writeWav(folder + "/tada.wav", tada());
  if (!ok) std::fprintf(stderr, "sound_maker: cannot write into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
