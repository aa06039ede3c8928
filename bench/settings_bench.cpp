// Reading the settings file when one of its sections holds many keys (a file edited by hand or
// by a script): the file read and every key of the section looked up once, as the loaders do at
// start-up, for a section of 60,000 keys against one of 600. The small file is read 100 times
// in each sample, so that both samples handle as many keys; their ratio is then the cost of a
// key in the large section against one in the small. While reading is linear in the keys it
// stays within a few (a large section's memory is slower to reach than a small one's); a read
// that compared each key with those before it gives about 70.
// Measured in one run, several rounds (default 11, or the argument); prints the medians and the
// goal line of bench/bench_stats.h.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/settings_file/settings_file.h"
#include "bench/bench_stats.h"

using Clock = std::chrono::steady_clock;

namespace {

const int kSmall = 600;
const int kLarge = 60000;
const int kRepeats = kLarge / kSmall;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::wstring Key(int i) {
  wchar_t text[32];
  std::swprintf(text, sizeof text / sizeof text[0], L"Command_%05d", i);
  return text;
}

// A file as a script would write it: 8-bit text, the language first, then the large section.
std::string FileWith(int keys) {
  std::string text = "[LANGUAGE]\r\nLANGUAGE=1033\r\n[URL_DATA]\r\n";
  for (int i = 0; i < keys; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "Command_%05d=/cgi-bin/cmd/system?N=%d\r\n", i, i);
    text += line;
  }
  return text;
}

// Reads the file into `doc` and looks every key up; false when a value is not the one written.
// (The caller lets go of the document outside the time measured: the program keeps it.)
bool Read(const std::string& file, const std::vector<std::wstring>& keys, IniDocument& doc) {
  doc.Parse(file);
  bool ok = ReadLanguageId(doc) == 1033;
  for (std::size_t i = 0; i < keys.size(); ++i)
    ok = doc.Get(L"URL_DATA", keys[i]) == L"/cgi-bin/cmd/system?N=" + std::to_wstring(i) && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const std::string small = FileWith(kSmall), large = FileWith(kLarge);
  std::vector<std::wstring> keys;
  for (int i = 0; i < kLarge; ++i) keys.push_back(Key(i));
  const std::vector<std::wstring> smallKeys(keys.begin(), keys.begin() + kSmall);

  std::vector<IniDocument> docs(kRepeats);
  bool ok = Read(small, smallKeys, docs[0]);  // warm-up
  bench::Samples smallMs, largeMs, ratio;
  for (int round = 0; round < rounds; ++round) {
    docs.assign(kRepeats, IniDocument());
    auto t0 = Clock::now();
    for (IniDocument& doc : docs) ok = Read(small, smallKeys, doc) && ok;
    const double s = Ms(Clock::now() - t0);
    docs.assign(1, IniDocument());
    t0 = Clock::now();
    ok = Read(large, keys, docs[0]) && ok;
    const double l = Ms(Clock::now() - t0);
    smallMs.Add(s);
    largeMs.Add(l);
    ratio.Add(l / s);
  }
  std::printf("settings: a section of %d keys against one of %d, read and every key looked up\n", kLarge, kSmall);
  std::printf("  %d keys, %d times     %s\n", kSmall, kRepeats, smallMs.Describe("ms", 2).c_str());
  std::printf("  %d keys, once        %s\n", kLarge, largeMs.Describe("ms", 2).c_str());
  std::printf("  ratio per key         %s\n", ratio.Describe("", 2).c_str());
  if (!ok) std::printf("  a value read back was not the one written\n");
  bench::PrintGoal("settings: a key of a 60,000-key section against one of a 600-key section", ratio.Median(), "",
                   true, 3.0, 2);
  bench::PrintGoal("settings: values read back wrong", ok ? 0 : 1, "", true, 0, 0);
  return ok ? 0 : 1;
}
