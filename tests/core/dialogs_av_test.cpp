// The audio/video settings without a network: the record and its section, the texts the
// requests are made of, and the whole request sequence of a device per platform, per stream
// and per channel row, with every failure's id and the capability lists' repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_file/settings_file.h"
#include "dialogs/device_settings/av_apply.h"
#include "dialogs/device_settings/av_page.h"
#include "dialogs/device_settings/device_job.h"
#include "tests/support/batch_fakes.h"
#include "tests/support/settings_worker_fixture.h"

namespace {

using testlab::ScriptedDevices;

// Wraps a list in the single-quoted VIDEO_RESOLUTION_CAP line a device returns, ended by LF, so
// each case spells out only the list; where a test needs a reply without quotes it writes the text
// by hand.
std::string CapReply(const std::string& list) { return "VIDEO_RESOLUTION_CAP='" + list + "'\n"; }

// Every channel gets values that depend on its index, so a read-back that mixed up the channels
// would fail. The expected key vector pins the write order: the three text fields per channel,
// AudioSensitive, the flags and numbers, then the numeric fields per channel.
TEST(AvSettingsRecord, WrittenInOrderAndReadBack) {
  AvSettings s;
  s.Enable = true;
  s.AudioEnable = true;
  s.StreamMode = 5;
  s.AudioVolume = 40;
  s.AudioSensitive = L"LOW";
  const wchar_t* codecs[3] = {L"H264", L"MJPEG", L"MPEG4"};
  for (int i = 0; i < 3; ++i) {
    s.channels[i].Encoder = codecs[i];
    s.channels[i].MaxBitrate = i == 0 ? L"UNLIMITED" : L"3M";
    s.channels[i].Bitrate = L"1.5M";
    s.channels[i].Resolution = 2 + i;
    s.channels[i].FPS = i;
    s.channels[i].Quality = 10 * i;
    s.channels[i].GOP = 30 + i;
  }
  IniDocument doc;
  SaveAvSettings(doc, s);
  std::vector<std::wstring> keys;
  // Entries keeps keys in the order they were first set, which is why collecting the first
  // elements shows the order SaveAvSettings writes in.
  for (const auto& e : doc.Entries(L"AV_DATA")) keys.push_back(e.first);
  EXPECT_EQ(keys, (std::vector<std::wstring>{
                      L"Ch1_Encoder", L"Ch2_Encoder", L"Ch3_Encoder", L"Ch1_MaxBitrate", L"Ch2_MaxBitrate",
                      L"Ch3_MaxBitrate", L"Ch1_Bitrate", L"Ch2_Bitrate", L"Ch3_Bitrate", L"AudioSensitive", L"Enable",
                      L"AudioEnable", L"Stream Mode", L"AudioVolume", L"Ch1_Resolution", L"Ch2_Resolution",
                      L"Ch3_Resolution", L"Ch1_FPS", L"Ch2_FPS", L"Ch3_FPS", L"Ch1_Quality", L"Ch2_Quality",
                      L"Ch3_Quality", L"Ch1_GOP", L"Ch2_GOP", L"Ch3_GOP"}));
  // Ch3 is index 2, so its Resolution is 2 + 2 = 4, written as decimal text.
  EXPECT_EQ(doc.Get(L"AV_DATA", L"Ch3_Resolution"), L"4");

  IniDocument file;
  // Reads the record from the UTF-16LE bytes a file would hold rather than from the document in
  // memory, so the whole save, serialize, parse and load path is covered.
  file.Parse(doc.Serialize({L"AV_DATA"}));
  AvSettings back;
  // Enable starts true so that the false after loading shows LoadAvSettings clears it, even though
  // SaveAvSettings wrote an Enable key.
  back.Enable = true;
  LoadAvSettings(file, back);
  EXPECT_FALSE(back.Enable);  // never read back
  EXPECT_TRUE(back.AudioEnable);
  EXPECT_EQ(back.StreamMode, 5);
  EXPECT_EQ(back.AudioVolume, 40);
  EXPECT_EQ(back.AudioSensitive, L"LOW");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.channels[i].Encoder, s.channels[i].Encoder);
    EXPECT_EQ(back.channels[i].MaxBitrate, s.channels[i].MaxBitrate);
    EXPECT_EQ(back.channels[i].Bitrate, s.channels[i].Bitrate);
    EXPECT_EQ(back.channels[i].Resolution, s.channels[i].Resolution);
    EXPECT_EQ(back.channels[i].FPS, s.channels[i].FPS);
    EXPECT_EQ(back.channels[i].Quality, s.channels[i].Quality);
    EXPECT_EQ(back.channels[i].GOP, s.channels[i].GOP);
  }
}

// Loading from an empty document sets every field to its default instead of keeping what the
// record held: AudioEnable is set true beforehand and comes back false.
TEST(AvSettingsRecord, MissingSectionOddValuesAndLongTexts) {
  AvSettings d;
  d.AudioEnable = true;
  LoadAvSettings(IniDocument(), d);
  EXPECT_FALSE(d.AudioEnable);
  EXPECT_EQ(d.StreamMode, 1);
  EXPECT_EQ(d.AudioVolume, 84);
  EXPECT_EQ(d.AudioSensitive, L"High");
  for (const AvChannelSettings& c : d.channels) {
    EXPECT_EQ(c.Encoder, L"H264");
    EXPECT_EQ(c.MaxBitrate, L"Unlimited");
    EXPECT_EQ(c.Bitrate, L"2M");
    EXPECT_EQ(c.Resolution, 0);
    EXPECT_EQ(c.GOP, 0);
  }
  IniDocument odd;
  // Mixes out-of-range and overlong values with values holding a lone CR. Parsing keeps the CR
  // inside the line, and the two keys that hold one, Ch3_Encoder and AudioSensitive, load as their
  // defaults.
  odd.Parse("[AV_DATA]\r\nAudioEnable=2\r\nStream Mode=3\r\nCh1_Encoder=H264H264H264\r\nCh2_Bitrate=" +
            std::string(40, '9') + "\r\nCh3_Resolution=13\r\n" +
            // A lone CR is no line end of the file, but no value can hold it when written.
            "Ch3_Encoder=MJPEG\ry=31\r\nAudioSensitive=LOW\rX\r\n");
  AvSettings s;
  LoadAvSettings(odd, s);
  EXPECT_FALSE(s.AudioEnable);     // only 1 sets it
  EXPECT_EQ(s.StreamMode, 3);      // kept: sent as dual with three streams
  EXPECT_EQ(s.channels[0].Encoder, L"H264H26");  // cut to the field
  // Bitrate keeps 15 of the 40 nines, just as Encoder keeps 7 characters: a text field longer than
  // its fixed size is cut, not rejected.
  EXPECT_EQ(s.channels[1].Bitrate, std::wstring(15, L'9'));
  // A Resolution of 13 is kept as read: the loader checks no range for it.
  EXPECT_EQ(s.channels[2].Resolution, 13);
  EXPECT_EQ(s.channels[2].Encoder, L"H264");
  EXPECT_EQ(s.AudioSensitive, L"High");
}

// The reply is a series of "Name = value" lines. The cases cover lines ended by LF, by CRLF and by
// CR alone, values with and without single quotes, and a platform cut to 7 characters. In these
// cases only a missing Audio line or the value 1 counts as audio present, since even "01" does
// not. The level mode is 1 for LEVELS, 2 for MICBOOST and 0 otherwise, compared with case.
TEST(AvDeviceFacts, ReadFromSystemInformation) {
  struct Case {
    const char* reply;
    const char* platform;
    bool audio;
    int level;
  } cases[] = {
      {"Firmware Version = X\nPlatform = K\nAudio = 1\nAUDIO_IN_LEVEL_OPTION = LEVELS\n", "K", true, 1},
      {"Platform = 'R9X4'\r\nAudio = '0'\r\nAUDIO_IN_LEVEL_OPTION = 'MICBOOST'\r\n", "R9X4", false, 2},
      {"Platform = W\n", "W", true, 0},                         // no audio line: audio present
      {"Platform = K\rAudio = 0\rAUDIO_IN_LEVEL_OPTION = LEVELS\r", "K", false, 1},  // lines ended by CR alone
      {"Platform = ABCDEFGHIJ\nAudio = 01\n", "ABCDEFG", false, 0},  // cut to 7 characters
      {"AUDIO_IN_LEVEL_OPTION = levels\n", "", true, 0},         // case matters
      {"", "", true, 0},
  };
  // Each field is checked on its own line, so a reply that fails reports which of the three facts
  // went wrong.
  for (const Case& c : cases) {
    const AvDeviceFacts f = ReadAvDeviceFacts(c.reply);
    EXPECT_EQ(f.platform, c.platform) << c.reply;
    EXPECT_EQ(HasAudio(f), c.audio) << c.reply;
    EXPECT_EQ(AudioLevelMode(f), c.level) << c.reply;
  }
  // Platforms must match exactly: "R9X" and "R" fail although they begin listed names, and "a"
  // fails although "A" passes.
  for (const char* p : {"A", "T", "K", "W", "B", "I", "D", "E", "R5", "R9", "R9X4", "C"}) EXPECT_TRUE(IsKnownPlatform(p)) << p;
  for (const char* p : {"", "X", "a", "R9X", "R"}) EXPECT_FALSE(IsKnownPlatform(p)) << p;
}

// W always sends MPEG4. A sends MPEG4 instead of H264 on old firmware and keeps H264 on new
// firmware. D and E turn MPEG4 into H264. MJPEG passes unchanged everywhere except W, and B and T
// send the codec as chosen.
TEST(AvRequestTexts, CodecSubstitutionsAndStreams) {
  struct Case {
    const char* platform;
    const wchar_t* codec;
    bool newFirmware;
    const wchar_t* sent;
  } cases[] = {
      {"W", L"H264", false, L"MPEG4"}, {"W", L"MJPEG", true, L"MPEG4"},  {"A", L"H264", false, L"MPEG4"},
      {"A", L"H264", true, L"H264"},   {"A", L"MJPEG", false, L"MJPEG"}, {"D", L"MPEG4", false, L"H264"},
      {"E", L"MPEG4", true, L"H264"},  {"D", L"MJPEG", false, L"MJPEG"}, {"B", L"MPEG4", false, L"MPEG4"},
      {"T", L"H264", false, L"H264"},
  };
  for (const Case& c : cases) EXPECT_EQ(AdjustCodec(c.platform, c.codec, c.newFirmware), c.sent) << c.platform;
  // Mode 3 falls between the page's modes and is sent as DUAL. The device test further down shows
  // such a mode still applying three streams.
  EXPECT_EQ(StreamText(1), L"SINGLE");
  EXPECT_EQ(StreamText(2), L"DUAL");
  EXPECT_EQ(StreamText(3), L"DUAL");
  EXPECT_EQ(StreamText(5), L"TRIPLE");
  // The firmware text carrying "-V2.1" gives 0 streams whatever the mode. The device test below
  // shows this as only the first stream being applied.
  EXPECT_EQ(StreamCount(L"K7W-702-A3.01.02", 5), 5);
  EXPECT_EQ(StreamCount(L"K7W-702-V2.1-LV", 5), 0);
}

// "Closest" is judged against the wanted width and height. By pixel count, the first case's
// 640x480 is 614400 away from 1280x720 (921600) and 1920x1080 is 1152000 away, which matches the
// expected pick. N or P in front of the result follows the ntsc flag, and an empty size list gives
// an empty text.
TEST(AvRequestTexts, ClosestResolution) {
  using Sizes = std::vector<std::pair<int, int>>;
  struct Case {
    Sizes sizes;
    int w, h;
    bool ntsc;
    const wchar_t* result;
  } cases[] = {
      {{{1920, 1080}, {640, 480}}, 1280, 720, true, L"N640x480"},
      {{{1920, 1080}, {1280, 960}, {640, 480}, {320, 240}}, 1280, 720, true, L"N1280x960"},
      {{{1920, 1080}, {1280, 720}, {640, 480}}, 1280, 720, false, L"P1280x720"},
      {{{640, 480}, {1280, 720}}, 1920, 1080, true, L"N1280x720"},
      {{{1920, 1080}}, 160, 112, false, L"P1920x1080"},
      {{}, 1280, 720, true, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindClosestResolution(c.sizes, c.w, c.h, c.ntsc), c.result) << c.result;
}

// The index is the page's resolution choice. 0 is Max and takes the first entry as listed, 2 wants
// 1280x720 and 3 wants 720x480 (D1). An index the page does not have, such as 13 or -1, gives an
// empty text, as does a reply without quotes or with no usable entry. Entries are split on ',' or
// ';', trimmed, and kept only when they hold two numbers that are neither 0 nor too large.
TEST(AvRequestTexts, ResolutionChosenFromTheCapabilityList) {
  struct Case {
    std::string reply;
    int index;
    const wchar_t* value;
  } cases[] = {
      {CapReply("N1920x1080,N1280x720,N640x480"), 2, L"N1280x720"},
      {CapReply("N1920x1080,N640x480"), 2, L"N640x480"},
      {CapReply("N1920x1080,N1280x960,N640x480,N320x240"), 2, L"N1280x960"},
      {CapReply("1920x1080,1280x720,640x480"), 2, L"P1280x720"},     // no letters: PAL, by the walk
      {CapReply("P1920x1080,P1280x720"), 9, L"P1920x1080"},           // "N2048x1536" not listed
      {CapReply("N2048x1536,N1920x1080"), 9, L"N2048x1536"},
      {CapReply("P720x576,P352x288"), 3, L"P720x576"},
      {CapReply("N1920x1080,N1280x720"), 0, L"N1920x1080"},          // "Max": the first entry
      {CapReply("N1920x1080,foo,N1280,N640x480"), 2, L"N640x480"},    // entries without two numbers left out
      // Entries parted by ';', or by both, are read as those parted by ',' for every choice.
      {CapReply("N1280x720;N640x480"), 4, L"N640x480"},
      {CapReply("N1920x1080;N1280x720;N640x480"), 0, L"N1920x1080"},
      {CapReply("N1920x1080;N1280x720;N640x480"), 2, L"N1280x720"},
      {CapReply("N1920x1080;N1280x720;N640x480"), 3, L"N640x480"},  // 720x480 is nearest 640x480
      {CapReply("N1920x1080;N1280x720,N640x480"), 3, L"N640x480"},
      {CapReply("P1920x1080;P1280x720"), 3, L"P1280x720"},
      {CapReply(";N1920x1080"), 0, L""},  // the first entry is empty
      {CapReply("abc"), 2, L""},   // nothing usable
      {CapReply("abc"), 0, L""},
      {"VIDEO_RESOLUTION_CAP=N1280x720", 4, L""},  // no quotes
      {CapReply("N1920x1080"), 13, L""},
      {CapReply("N1920x1080"), -1, L""},
      // Only whole entries match: "N1280x720" is not in "N1280x7200", nor in text after the list.
      {CapReply("N1280x7200,N640x480"), 2, L"N640x480"},
      {CapReply("N1920x1080,N640x480") + "N1280x720\n", 2, L"N640x480"},
      {CapReply("N1920x1080, N1280x720 ,N640x480"), 2, L"N1280x720"},
      // "Max" sends the device's first entry only in the form a request takes.
      {CapReply("N1920x1080&SYSTEM_RESET=1,N1280x720"), 0, L""},
      {CapReply("N1920x1080 1,N1280x720"), 0, L""},
      {CapReply("N1920X1080,N1280x720"), 0, L""},
      {CapReply("N01920x1080"), 0, L""},
      {CapReply("N1920x1080x5"), 0, L""},
      {CapReply(" P1920x1080 ,P1280x720"), 0, L"P1920x1080"},
      {CapReply("1920x1080,1280x720"), 0, L"1920x1080"},
      // A size too large to be a device's is no entry; a size of 0 neither.
      {CapReply("N99999999x1080,N0x0,N640x480"), 2, L"N640x480"},
  };
  // The reply and the index are printed with a failure, since several cases share an expected
  // value.
  for (const Case& c : cases) EXPECT_EQ(ChooseResolution(c.index, c.reply), c.value) << c.reply << " " << c.index;
}

// Each list is also checked through ParseResolutionCapability, so both the parsed sizes with their
// NTSC flag and every choice must ignore the blanks.
TEST(AvRequestTexts, BlanksAroundResolutionEntriesChangeNoChoice) {
  // Each list as a device may write it, with blanks after or around its separators: every
  // choice, and every size read, is the one of the same list without blanks.
  const std::vector<std::string> lists = {"N1920x1080,N1280x720,N640x480", "P1920x1080;P1280x720;P352x288",
                                          "N2048x1536,N1280x960;N800x600,N320x240", "1920x1080,1280x720,640x480"};
  const std::vector<std::pair<std::string, std::string>> blanks = {
      {", ", "; "}, {" , ", " ; "}, {",\t", ";\t"}, {",  ", ";  "}};
  for (const std::string& plain : lists) {
    const ResolutionCapability bare = ParseResolutionCapability(CapReply(plain));
    for (const auto& b : blanks) {
      std::string spaced;
      // Each separator becomes the padded form of its own kind, and every other character is
      // copied as it is.
      for (char ch : plain) spaced += ch == ',' ? b.first : ch == ';' ? b.second : std::string(1, ch);
      for (const std::string& list : {spaced, " " + spaced + " "}) {
        const ResolutionCapability cap = ParseResolutionCapability(CapReply(list));
        EXPECT_EQ(cap.sizes, bare.sizes) << list;
        EXPECT_EQ(cap.ntsc, bare.ntsc) << list;
        // Indexes up to 12 include ones the page lacks, so the empty answers for those must agree
        // as well.
        for (int index = 0; index <= 12; ++index)
          EXPECT_EQ(ChooseResolution(index, CapReply(list)), ChooseResolution(index, CapReply(plain)))
              << list << " " << index;
      }
    }
  }
  // D1 of a list written with blanks: 720x480 is nearest 640x480, not the first entry.
  EXPECT_EQ(ChooseResolution(3, CapReply("N1920x1080, N1280x720, N640x480")), L"N640x480");
  EXPECT_EQ(ChooseResolution(3, CapReply("N1920x1080; N1280x720; N640x480")), L"N640x480");
}

// Only the single-quoted list is read. Empty entries, text and numbers too large for an int are
// dropped, blanks around entries go, and a quoted text without numbers gives an empty list.
TEST(AvRequestTexts, FrameRatePick) {
  EXPECT_EQ(ParseFpsCapability("VIDEO_FPS_CAP='1,5,10,15,30'\n"), (std::vector<int>{1, 5, 10, 15, 30}));
  EXPECT_EQ(ParseFpsCapability("VIDEO_FPS_CAP = '1,,5,x,7'"), (std::vector<int>{1, 5}));
  EXPECT_TRUE(ParseFpsCapability("VIDEO_FPS_CAP='none'").empty());
  // The whole list, however long, and blanks after the commas.
  std::string oneToThirty;
  std::vector<int> upTo30;
  for (int r = 1; r <= 30; ++r) {
    oneToThirty += (r > 1 ? "," : "") + std::to_string(r);
    upTo30.push_back(r);
  }
  EXPECT_EQ(ParseFpsCapability("VIDEO_FPS_CAP='" + oneToThirty + "'\n"), upTo30);
  // The second argument divides the largest rate: 0 asks for the largest, 30, and 2 asks for half
  // of it, 15.
  EXPECT_EQ(PickFps(ParseFpsCapability("VIDEO_FPS_CAP='" + oneToThirty + "'\n"), 0), 30);
  EXPECT_EQ(PickFps(ParseFpsCapability("VIDEO_FPS_CAP='" + oneToThirty + "'\n"), 2), 15);
  EXPECT_EQ(ParseFpsCapability("VIDEO_FPS_CAP='1, 5, 10, 15, 30'\n"), (std::vector<int>{1, 5, 10, 15, 30}));
  EXPECT_EQ(ParseFpsCapability("VIDEO_FPS_CAP='1 ,\t5 , 30 '"), (std::vector<int>{1, 5, 30}));
  EXPECT_EQ(ParseFpsCapability("VIDEO_FPS_CAP='5,99999999999,30'"), (std::vector<int>{5, 30}));
  struct Case {
    std::vector<int> rates;
    int k;
    int fps;
  } cases[] = {
      {{1, 5, 10, 15, 30}, 0, 30},
      {{1, 5, 10, 15, 30}, 2, 15},  // 15 * 2 is the maximum
      {{1, 5, 10, 15, 30}, 4, 5},   // 5 and 10 both 10 away: the lower
      {{1, 2, 3, 5, 6, 7, 8, 10, 12, 15, 20, 25}, 4, 6},
      {{30}, 2, 15},                // nothing at or below the target: the target, never 0
      {{25}, 4, 6},
      {{0, 0, 30}, 4, 7},
      {{0}, 0, 0},                  // no rate at all
      {{}, 2, 0},
  };
  // The rate chosen is the one whose multiple by k lies nearest the largest rate. With k = 4 and
  // largest 30, both 4 * 5 = 20 and 4 * 10 = 40 are 10 from 30, and the lower one wins. When no
  // rate lies at or below largest / k, the result is largest / k itself in integer division: 25 /
  // 4 = 6 and 30 / 4 = 7. A list without a rate above 0 gives 0.
  for (const Case& c : cases) EXPECT_EQ(PickFps(c.rates, c.k), c.fps) << c.k;
  // Maps the page's frame-rate index to the k above: 0 keeps the largest, and 1 and 2 divide by 2
  // and 4. Index 3 gives -1, and its rate comes from FixedFps instead with no list asked, as
  // channel 2 in the stream test shows.
  EXPECT_EQ(FpsDivisor(0), 0);
  EXPECT_EQ(FpsDivisor(1), 2);
  EXPECT_EQ(FpsDivisor(2), 4);
  EXPECT_EQ(FpsDivisor(3), -1);
  EXPECT_EQ(FixedFps(3), 2);
  EXPECT_EQ(FixedFps(4), 1);
  EXPECT_EQ(FixedFps(5), 0);
}

// For MPEG4 and H264, quality 0 sends NONE without a GOP. Otherwise 1..32 is LOW, 33..65 MIDDLE
// and 66 and up HIGH, each followed by the GOP passed in. MJPEG sends the number itself and no
// GOP.
TEST(AvRequestTexts, QualityAndBitrateFragments) {
  struct Q {
    const wchar_t* codec;
    int quality;
    const wchar_t* text;
  } quality[] = {
      {L"MPEG4", 0, L"&VIDEO_MPEG4_QUALITY=NONE"},
      {L"MPEG4", 32, L"&VIDEO_MPEG4_QUALITY=LOW&VIDEO_GOP=15"},
      {L"H264", 33, L"&VIDEO_H264_QUALITY=MIDDLE&VIDEO_GOP=15"},
      {L"H264", 65, L"&VIDEO_H264_QUALITY=MIDDLE&VIDEO_GOP=15"},
      {L"MPEG4", 66, L"&VIDEO_MPEG4_QUALITY=HIGH&VIDEO_GOP=15"},
      {L"MJPEG", 80, L"&VIDEO_MJPEG_QUALITY=80"},
  };
  for (const Q& q : quality) EXPECT_EQ(QualityFragment(q.codec, q.quality, 15), q.text) << q.quality;

  // The plain form caps the rate at 3M: 4.5M becomes 3M, while 3M and 750K pass unchanged.
  EXPECT_EQ(PlainBitrateFragment(L"4.5M"), L"&VIDEO_BITRATE=3M");
  EXPECT_EQ(PlainBitrateFragment(L"3M"), L"&VIDEO_BITRATE=3M");
  EXPECT_EQ(PlainBitrateFragment(L"750K"), L"&VIDEO_BITRATE=750K");
  // When capped, a max rate above 3M is lowered to 3M (4M becomes 3M, 2.5M stays), and with
  // UNLIMITED the separate bitrate is capped the same way. Without the cap both values go out as
  // stored.
  struct B {
    const wchar_t* max;
    const wchar_t* rate;
    bool capped;
    const wchar_t* text;
  } bitrate[] = {
      {L"4M", L"2M", true, L"&VIDEO_MAX_BITRATE=3M"},
      {L"4M", L"2M", false, L"&VIDEO_MAX_BITRATE=4M"},
      {L"2.5M", L"6M", true, L"&VIDEO_MAX_BITRATE=2.5M"},
      {L"UNLIMITED", L"6M", true, L"&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=3M"},
      {L"UNLIMITED", L"5.5M", false, L"&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=5.5M"},
      {L"UNLIMITED", L"1M", true, L"&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=1M"},
  };
  for (const B& b : bitrate) {
    AvChannelSettings c;
    c.MaxBitrate = b.max;
    c.Bitrate = b.rate;
    EXPECT_EQ(BitrateFragment(c, b.capped), b.text) << b.max << " " << b.rate;
  }
}

// The five flags say which of a channel row's columns the page lets the user edit. H264 with
// constant rate leaves the rate editable only while the max rate is UNLIMITED, variable MPEG4
// offers quality and GOP, and MJPEG offers quality alone.
TEST(AvPage, EnableMatrixAndCodecPairing) {
  struct Case {
    const wchar_t* codec;
    bool constant, unlimited;
    AvColumnEnables e;  // mode, max rate, rate, quality, GOP
  } cases[] = {
      {L"H264", true, true, {true, true, true, false, false}},
      {L"H264", true, false, {true, true, false, false, false}},   // a cap chosen: no rate
      {L"MPEG4", false, true, {true, false, false, true, true}},   // variable: quality and GOP
      {L"MJPEG", true, true, {false, false, false, true, false}},  // MJPEG: quality only
      {L"MJPEG", false, false, {false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    const AvColumnEnables e = ColumnEnables(c.codec, c.constant, c.unlimited);
    EXPECT_EQ((std::vector<bool>{e.mode, e.maxRate, e.rate, e.quality, e.gop}),
              (std::vector<bool>{c.e.mode, c.e.maxRate, c.e.rate, c.e.quality, c.e.gop}))
        << c.codec << " " << c.constant << c.unlimited;
  }
  using Codecs = std::vector<std::wstring>;
  // MJPEG may pair with any codec, while H264 and MPEG4 pair only with themselves or MJPEG.
  // KeptCodec keeps the current codec when the list holds it and otherwise takes the list's first
  // entry, as H264 becoming MPEG4 shows.
  EXPECT_EQ(PairedCodecs(L"MJPEG"), (Codecs{L"H264", L"MPEG4", L"MJPEG"}));
  EXPECT_EQ(PairedCodecs(L"H264"), (Codecs{L"H264", L"MJPEG"}));
  EXPECT_EQ(PairedCodecs(L"MPEG4"), (Codecs{L"MPEG4", L"MJPEG"}));
  EXPECT_EQ(KeptCodec(L"H264", PairedCodecs(L"MPEG4")), L"MPEG4");
  EXPECT_EQ(KeptCodec(L"MJPEG", PairedCodecs(L"MPEG4")), L"MJPEG");
  EXPECT_EQ(KeptCodec(L"MPEG4", PairedCodecs(L"MJPEG")), L"MPEG4");
  // Only the three listed model prefixes report a triple stream; a shorter text or a neighbouring
  // number does not.
  for (const wchar_t* f : {L"K7W-701", L"K7W-702", L"K7W-703"}) EXPECT_TRUE(HasTripleStream(f));
  for (const wchar_t* f : {L"K7W-704", L"", L"K7W-70"}) EXPECT_FALSE(HasTripleStream(f));
  // "28K" sits at index 18 of the rate list, and a text not in the list, such as "Unlimited",
  // gives -1.
  EXPECT_EQ(RateIndex(L"6M"), 0);
  EXPECT_EQ(RateIndex(L"28K"), 18);
  EXPECT_EQ(RateIndex(L"Unlimited"), -1);
}

// ---- whole devices ---------------------------------------------------------

const std::wstring S = L"/cgi-bin/cmd/system?";
// E is the path prefix of encoder requests and S that of system requests; every expected request
// below is built from one of the two.
const std::wstring E = L"/cgi-bin/cmd/encoder?";
// Of the two firmware texts, only the new one changes platform A's requests: H264 kept, and audio
// set by volume alone.
const wchar_t kOldFirmware[] = L"K7W-320-1.01.06";
const wchar_t kNewFirmware[] = L"K7W-701-A3.01.02-LV";

// SetUp gives every whole-device test the same base record: stream mode 1, so only channel 1 is
// sent; audio on at volume 60 with sensitivity LOW; and channel 1 set to H264, an unlimited max
// rate with 4M, resolution index 2 and frame-rate index 1. From the usual lists these become
// N1280x720 and 15 frames.
struct AvDevices : testlab::SettingsWorkerTest {
  void SetUp() override {
    AvSettings& av = records.av;
    av.Enable = true;
    av.AudioEnable = true;
    av.AudioVolume = 60;
    av.AudioSensitive = L"LOW";
    av.StreamMode = 1;
    AvChannelSettings& c = av.channels[0];
    c.Encoder = L"H264";
    c.MaxBitrate = L"UNLIMITED";
    c.Bitrate = L"4M";
    c.Resolution = 2;  // 720P
    c.FPS = 1;         // half
    c.Quality = 50;
    c.GOP = 30;
  }
  // A device at `ip` that reports this system information and the usual capability lists.
  void Device(const std::wstring& ip, const std::string& systemInfo) {
    devices.rules.push_back({ip, S + L"SYSTEM_INFO", 1, systemInfo});
    // Lists are given for all three channels, so tests that apply more streams or channel rows
    // find them on each.
    for (int ch = 1; ch <= 3; ++ch) {
      const std::wstring c = L"CHANNEL=" + std::to_wstring(ch);
      devices.rules.push_back({ip, S + c + L"&VIDEO_RESOLUTION_CAP", 1, CapReply("N1920x1080,N1280x720,N640x480")});
      devices.rules.push_back({ip, S + c + L"&VIDEO_FPS_CAP", 1, "VIDEO_FPS_CAP='1,5,10,15,30'\n"});
    }
  }
  // The channel rows default to an empty list; the test that sends settings to channel rows passes
  // them explicitly.
  DeviceJob Job(const std::wstring& ip, const std::wstring& firmware, std::vector<int> channels = {}) {
    return JobOf(ip, 1, firmware, std::move(channels));
  }
};

// An empty audio or level text leaves that line out of the reply. The cases use this for "no audio
// line" and "no level option", which the device treats differently from Audio = 0.
std::string Info(const std::string& platform, const std::string& audio = "1", const std::string& level = "LEVELS") {
  std::string s = "Firmware Version = X\nPlatform = " + platform + "\n";
  if (!audio.empty()) s += "Audio = " + audio + "\n";
  if (!level.empty()) s += "AUDIO_IN_LEVEL_OPTION = " + level + "\n";
  return s;
}

// Each case uses its own address, so RequestsOf shows only that device's requests, and the whole
// expected sequence is compared in order.
TEST_F(AvDevices, RequestSequencePerPlatform) {
  using Paths = std::vector<std::wstring>;
  const std::wstring c1 = L"CHANNEL=1";
  // Without a level option or microphone boost, the audio step is an enable request followed by
  // one setting the input level and the output volume together.
  const Paths audioOld = {S + c1 + L"&V2_AUDIO_ENABLED=1", S + c1 + L"&AUDIO_IN_LEVEL=LOW&AUDIO_OUT_VOLUME=60"};
  const std::wstring resCap = S + c1 + L"&VIDEO_RESOLUTION_CAP";
  const std::wstring fpsCap = S + c1 + L"&VIDEO_FPS_CAP";
  const std::wstring res = E + c1 + L"&VIDEO_RESOLUTION=N1280x720";
  const std::wstring fps = E + c1 + L"&VIDEO_FPS_NUM=15";
  const std::wstring rate4 = E + c1 + L"&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=4M";
  // rate3 is what platform A sends on old firmware: the stored 4M is capped to 3M.
  const std::wstring rate3 = E + c1 + L"&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=3M";
  const std::wstring stream = E + L"VIDEO_STREAM=SINGLE";
  // Every device is first asked for SYSTEM_INFO, so join puts that request in front of the
  // expected parts.
  auto join = [](std::initializer_list<Paths> parts) {
    Paths out = {S + L"SYSTEM_INFO"};
    for (const Paths& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Paths video = {E + c1 + L"&VIDEO_ENCODER=H264", resCap, res, fpsCap, fps, rate4};
  struct Case {
    const char* name;
    std::string info;
    const wchar_t* firmware;
    int result;
    Paths requests;
  };
  // K asks for the resolution list before sending encoder and resolution in one request. W sends
  // MPEG4 with a quality and GOP request (50 is MIDDLE) and then the plain bitrate capped at 3M. E
  // with MICBOOST sets AUDIO_IN_SENSITIVITY instead of the level. An unknown platform fails with
  // 530 right after SYSTEM_INFO unless it reports no audio, in which case only the video is set.
  const std::vector<Case> cases = {
      {"B", Info("B"), kOldFirmware, 0, join({audioOld, video})},
      {"A old firmware: MPEG4, rates capped", Info("A"), kOldFirmware, 0,
       join({audioOld, {E + c1 + L"&VIDEO_ENCODER=MPEG4", resCap, res, fpsCap, fps, rate3}})},
      {"A new firmware: volume only", Info("A"), kNewFirmware, 0,
       join({{S + c1 + L"&V2_AUDIO_ENABLED=1", S + c1 + L"&AUDIO_OUT_VOLUME=60"}, video})},
      {"T: stream first", Info("T"), kOldFirmware, 0, join({audioOld, {stream}, video})},
      {"K: encoder and resolution together", Info("K"), kOldFirmware, 0,
       join({audioOld, {stream, resCap, E + c1 + L"&VIDEO_ENCODER=H264&VIDEO_RESOLUTION=N1280x720", fpsCap, fps, rate4}})},
      {"W: MPEG4, quality, plain bitrate", Info("W"), kOldFirmware, 0,
       join({audioOld,
             {E + c1 + L"&VIDEO_ENCODER=MPEG4", resCap, res, fpsCap, fps,
              E + c1 + L"&VIDEO_MPEG4_QUALITY=MIDDLE&VIDEO_GOP=30", E + c1 + L"&VIDEO_BITRATE=3M"}})},
      {"D", Info("D"), kOldFirmware, 0, join({audioOld, video})},
      {"E, microphone boost", Info("E", "1", "MICBOOST"), kOldFirmware, 0,
       join({{S + c1 + L"&V2_AUDIO_ENABLED=1", S + c1 + L"&AUDIO_IN_SENSITIVITY=LOW&AUDIO_OUT_VOLUME=60"}, video})},
      {"I, no level option", Info("I", "1", ""), kOldFirmware, 0, join({{S + c1 + L"&V2_AUDIO_ENABLED=1"}, video})},
      {"R9X4 without audio", Info("R9X4", "0"), kOldFirmware, 0, join({video})},
      {"unknown with audio", Info("X"), kOldFirmware, 530, join({})},
      {"unknown, no audio line", Info("X", ""), kOldFirmware, 530, join({})},
      {"unknown without audio: video only", Info("X", "0"), kOldFirmware, 0, join({video})},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::wstring ip = L"10.0.1." + std::to_wstring(++n);
    Device(ip, c.info);
    EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(ip, c.firmware)), c.result) << c.name;
    EXPECT_EQ(devices.RequestsOf(ip), c.requests) << c.name;
  }
  // The other known platforms take the common form.
  for (const char* p : {"C", "R5", "R9"}) {
    const std::wstring ip = L"10.0.1." + std::to_wstring(++n);
    Device(ip, Info(p));
    EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(ip, kOldFirmware)), 0) << p;
    EXPECT_EQ(devices.RequestsOf(ip), join({audioOld, video})) << p;
  }
}

// With mode 5 on T, VIDEO_STREAM=TRIPLE is sent again before each channel's block. Channel 2 uses
// frame-rate index 3, so it gets a fixed 2 frames with no list asked, and its 2M cap is sent
// without a separate bitrate. Channel 3 takes the first listed size at index 0 and 1 frame at
// index 4. No audio request appears because Info reports Audio = 0.
TEST_F(AvDevices, EachStreamOnItsChannelOrTheFirstStreamOnEveryChannelRow) {
  records.av.StreamMode = 5;
  AvChannelSettings& s2 = records.av.channels[1];
  s2.Encoder = L"MJPEG";
  s2.MaxBitrate = L"2M";
  s2.Resolution = 4;  // VGA
  s2.FPS = 3;         // 2 frames, no list asked
  AvChannelSettings& s3 = records.av.channels[2];
  s3.Encoder = L"MPEG4";
  s3.MaxBitrate = L"UNLIMITED";
  s3.Bitrate = L"500K";
  s3.Resolution = 0;  // the largest listed
  s3.FPS = 4;
  Device(L"10.0.2.1", Info("T", "0"));
  EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(L"10.0.2.1", kOldFirmware)), 0);
  const std::wstring stream = E + L"VIDEO_STREAM=TRIPLE";
  EXPECT_EQ(devices.RequestsOf(L"10.0.2.1"),
            (std::vector<std::wstring>{
                S + L"SYSTEM_INFO", stream, E + L"CHANNEL=1&VIDEO_ENCODER=H264", S + L"CHANNEL=1&VIDEO_RESOLUTION_CAP",
                E + L"CHANNEL=1&VIDEO_RESOLUTION=N1280x720", S + L"CHANNEL=1&VIDEO_FPS_CAP", E + L"CHANNEL=1&VIDEO_FPS_NUM=15",
                E + L"CHANNEL=1&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=4M",  //
                stream, E + L"CHANNEL=2&VIDEO_ENCODER=MJPEG", S + L"CHANNEL=2&VIDEO_RESOLUTION_CAP",
                E + L"CHANNEL=2&VIDEO_RESOLUTION=N640x480", E + L"CHANNEL=2&VIDEO_FPS_NUM=2",
                E + L"CHANNEL=2&VIDEO_MAX_BITRATE=2M",  //
                stream, E + L"CHANNEL=3&VIDEO_ENCODER=MPEG4", S + L"CHANNEL=3&VIDEO_RESOLUTION_CAP",
                E + L"CHANNEL=3&VIDEO_RESOLUTION=N1920x1080", E + L"CHANNEL=3&VIDEO_FPS_NUM=1",
                E + L"CHANNEL=3&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=500K"}));

  // A firmware with a version tag takes the first stream only, whatever the mode.
  Device(L"10.0.2.2", Info("B", "0"));
  // Checking that no request names channel 2 shows the version-tagged firmware dropped the second
  // and third streams, although the mode is still 5.
  EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(L"10.0.2.2", L"K7W-702-V2.1-LV")), 0);
  for (const std::wstring& r : devices.RequestsOf(L"10.0.2.2")) EXPECT_EQ(r.find(L"CHANNEL=2"), std::wstring::npos) << r;

  // A mode 3 from a hand-edited file: dual stream, three streams applied.
  records.av.StreamMode = 3;
  Device(L"10.0.2.3", Info("T", "0"));
  EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(L"10.0.2.3", kOldFirmware)), 0);
  const auto r3 = devices.RequestsOf(L"10.0.2.3");
  EXPECT_EQ(std::count(r3.begin(), r3.end(), E + L"VIDEO_STREAM=DUAL"), 3);
  EXPECT_NE(std::find(r3.begin(), r3.end(), E + L"CHANNEL=3&VIDEO_ENCODER=MPEG4"), r3.end());

  // Channel rows 1 and 2: the first stream's settings on each, never the second's.
  Device(L"10.0.2.4", Info("B"));
  // Each of rows 1 and 2 gets the first stream's audio enable, encoder and resolution exactly
  // once. No MJPEG from stream 2 and nothing on channel 3 is sent, because stream mode 1 is still
  // in force from SetUp.
  EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(L"10.0.2.4", kOldFirmware, {1, 2})), 0);
  const auto r4 = devices.RequestsOf(L"10.0.2.4");
  EXPECT_EQ(std::count(r4.begin(), r4.end(), S + L"CHANNEL=2&V2_AUDIO_ENABLED=1"), 1);
  EXPECT_EQ(std::count(r4.begin(), r4.end(), E + L"CHANNEL=2&VIDEO_ENCODER=H264"), 1);
  EXPECT_EQ(std::count(r4.begin(), r4.end(), E + L"CHANNEL=2&VIDEO_RESOLUTION=N1280x720"), 1);
  for (const std::wstring& r : r4) {
    EXPECT_EQ(r.find(L"MJPEG"), std::wstring::npos) << r;
    EXPECT_EQ(r.find(L"CHANNEL=3"), std::wstring::npos) << r;
  }
}

// Each case makes the device refuse one path prefix. The id returned names the step that failed:
// 530 audio, 531 stream, 532 encoder, 533 resolution, 534 frame rate, 535 bitrate, 536 quality. On
// K, a failed stream or combined encoder request also counts as 533. B failing SYSTEM_INFO gives
// 530 because the device is then treated as unknown with audio.
TEST_F(AvDevices, FirstFailureEndsTheDeviceWithItsId) {
  struct Case {
    const char* platform;
    std::wstring failing;  // the path prefix the device refuses
    int result;
    int failAs = -2;       // what the refusal looks like
  };
  const std::vector<Case> cases = {
      {"T", S + L"CHANNEL=1&V2_AUDIO_ENABLED", 530},
      {"T", S + L"CHANNEL=1&AUDIO_IN_LEVEL", 530, -3},
      {"T", E + L"VIDEO_STREAM", 531},
      {"T", E + L"CHANNEL=1&VIDEO_ENCODER", 532, -1},
      {"T", S + L"CHANNEL=1&VIDEO_RESOLUTION_CAP", 533, -1},
      {"T", E + L"CHANNEL=1&VIDEO_RESOLUTION=", 533},
      {"T", S + L"CHANNEL=1&VIDEO_FPS_CAP", 534, -1},
      {"T", E + L"CHANNEL=1&VIDEO_FPS_NUM", 534},
      {"T", E + L"CHANNEL=1&VIDEO_MAX_BITRATE", 535},
      {"K", E + L"VIDEO_STREAM", 533},
      {"K", E + L"CHANNEL=1&VIDEO_ENCODER", 533},
      {"W", E + L"CHANNEL=1&VIDEO_MPEG4_QUALITY", 536},
      {"W", E + L"CHANNEL=1&VIDEO_BITRATE", 535, -1},
      {"B", S + L"SYSTEM_INFO", 530, -1},  // no platform told: unknown, with audio
  };
  records.av.StreamMode = 2;  // a failure on channel 1 leaves channel 2 alone
  int n = 0;
  for (const Case& c : cases) {
    const std::wstring ip = L"10.0.3." + std::to_wstring(++n);
    devices.rules.push_back({ip, c.failing, c.failAs});
    Device(ip, Info(c.platform));
    EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(ip, kOldFirmware)), c.result) << c.failing;
    const auto sent = devices.RequestsOf(ip);
    ASSERT_FALSE(sent.empty());
    // The refused request must be the last one sent, so no step runs after the first failure.
    EXPECT_EQ(sent.back().compare(0, c.failing.size(), c.failing), 0) << c.failing << ": last " << sent.back();
  }
}

// The busy rule answers busy three times and then stops matching, after which the device's usual
// list is returned. That makes 4 list requests with a pause after each of the 3 busy replies, and
// the usual 720P choice then goes out.
TEST_F(AvDevices, CapabilityListsAskedAgainWhileTheDeviceIsBusy) {
  const std::wstring resCap = S + L"CHANNEL=1&VIDEO_RESOLUTION_CAP";
  // Busy three times, then the list.
  devices.rules.push_back({L"10.0.4.1", resCap, 30, "VIDEO_RESOLUTION_CAP='Error: busy'\n", 3});
  Device(L"10.0.4.1", Info("B", "0"));
  EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(L"10.0.4.1", kOldFirmware)), 0);
  auto sent = devices.RequestsOf(L"10.0.4.1");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), resCap), 4);
  // The fake clock counts pauses across all devices in this test, which is why the next check
  // expects 3 + 11.
  EXPECT_EQ(clock.Count("capability busy=3000"), 3);
  EXPECT_NE(std::find(sent.begin(), sent.end(), E + L"CHANNEL=1&VIDEO_RESOLUTION=N1280x720"), sent.end());

  // Busy for good: ten repeats and one more pause, then the reply as it stands holds nothing
  // to send: 533, and no empty resolution goes out.
  devices.rules.push_back({L"10.0.4.2", resCap, 30, "VIDEO_RESOLUTION_CAP='Error: busy'\n"});
  Device(L"10.0.4.2", Info("B", "0"));
  EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(L"10.0.4.2", kOldFirmware)), 533);
  sent = devices.RequestsOf(L"10.0.4.2");
  // A device that is always busy is asked 11 times, once plus ten repeats, and pauses after each
  // reply including the last. The busy text itself yields no size, so the result is 533 and the
  // list request is the last one sent.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), resCap), 11);
  EXPECT_EQ(clock.Count("capability busy=3000"), 3 + 11);
  EXPECT_EQ(sent.back(), resCap);

  // The frame-rate list the same way; an unusable list is 534 without a frame rate sent.
  const std::wstring fpsCap = S + L"CHANNEL=1&VIDEO_FPS_CAP";
  // The first reply is asked again; the second holds no usable rate, so the result is 534 and no
  // VIDEO_FPS_NUM is sent.
  devices.rules.push_back({L"10.0.4.3", fpsCap, 20, "VIDEO_FPS_CAP='Error'\n", 1});
  devices.rules.push_back({L"10.0.4.3", fpsCap, 20, "VIDEO_FPS_CAP='0,n/a'\n"});
  Device(L"10.0.4.3", Info("B", "0"));
  EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(L"10.0.4.3", kOldFirmware)), 534);
  sent = devices.RequestsOf(L"10.0.4.3");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), fpsCap), 2);
  EXPECT_EQ(sent.back(), fpsCap);

  // A stopped batch ends the pauses at once.
  context.stop->Request();
  devices.rules.push_back({L"10.0.4.4", resCap, 30, "VIDEO_RESOLUTION_CAP='Error: busy'\n"});
  Device(L"10.0.4.4", Info("B", "0"));
  // Only a non-zero result is checked: the requested stop ends the busy pauses, and the device
  // does not finish.
  EXPECT_NE(ApplyAvSettingsToDevice(context, Job(L"10.0.4.4", kOldFirmware)), 0);
}

TEST_F(AvDevices, WhatTheListsHoldIsWhatIsSent) {
  const std::wstring resCap = S + L"CHANNEL=1&VIDEO_RESOLUTION_CAP";
  const std::wstring fpsCap = S + L"CHANNEL=1&VIDEO_FPS_CAP";
  std::string oneToThirty;
  for (int r = 1; r <= 30; ++r) oneToThirty += (r > 1 ? "," : "") + std::to_string(r);
  const std::string longList = "VIDEO_FPS_CAP='" + oneToThirty + "'\n";
  const std::string usualSizes = CapReply("N1920x1080,N1280x720");
  struct Case {
    const char* name;
    int resolution, fps;  // the page's indexes
    std::string resReply, fpsReply;
    int result;
    std::wstring sent;     // a request the device gets
    std::wstring never;    // a text no request holds
  };
  // A first entry carrying extra text makes Max give no size. The result is 533 with the list
  // request last, and the device's text never reaches a request. Cases without their own
  // frame-rate reply use the usual list from Device, and index 3 asks for none.
  const std::vector<Case> cases = {
      {"Max. of a long list", 2, 0, usualSizes, longList, 0, E + L"CHANNEL=1&VIDEO_FPS_NUM=30", L""},
      {"Half of a long list", 2, 1, usualSizes, longList, 0, E + L"CHANNEL=1&VIDEO_FPS_NUM=15", L""},
      {"blanks after the commas", 2, 0, usualSizes, "VIDEO_FPS_CAP='1, 5, 10, 15, 30'\n", 0,
       E + L"CHANNEL=1&VIDEO_FPS_NUM=30", L""},
      {"a longer entry is not the wanted one", 2, 3, CapReply("N1280x7200,N640x480"), "", 0,
       E + L"CHANNEL=1&VIDEO_RESOLUTION=N640x480", L"N1280x720"},
      {"Max with a first entry that is no resolution", 0, 3, CapReply("N1920x1080&SYSTEM_RESET=1,N1280x720"), "", 533,
       resCap, L"SYSTEM_RESET"},
      {"Max of a list parted by ';'", 0, 3, CapReply("N1920x1080;N1280x720;N640x480"), "", 0,
       E + L"CHANNEL=1&VIDEO_RESOLUTION=N1920x1080", L""},
      {"D1 from a list parted by ';'", 3, 3, CapReply("N1920x1080;N1280x720;N640x480"), "", 0,
       E + L"CHANNEL=1&VIDEO_RESOLUTION=N640x480", L""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::wstring ip = L"10.0.8." + std::to_wstring(++n);
    records.av.channels[0].Resolution = c.resolution;
    records.av.channels[0].FPS = c.fps;
    // The case's own replies are pushed before Device adds the usual lists, and the expected
    // requests show the case's reply is the one answered.
    devices.rules.push_back({ip, resCap, 1, c.resReply});
    if (!c.fpsReply.empty()) devices.rules.push_back({ip, fpsCap, 1, c.fpsReply});
    Device(ip, Info("B", "0"));
    EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(ip, kOldFirmware)), c.result) << c.name;
    const auto sent = devices.RequestsOf(ip);
    EXPECT_NE(std::find(sent.begin(), sent.end(), c.sent), sent.end()) << c.name;
    if (!c.never.empty()) {
      for (const std::wstring& r : sent) EXPECT_EQ(r.find(c.never), std::wstring::npos) << c.name << ": " << r;
    }
  }
}

// With bitrateLimit set on the job, the 4M max rate goes out as 3M; the same settings in a job
// without it send 4M. The max-rate request is the last one for channel 1 in both cases.
TEST_F(AvDevices, BitrateCapOfTheJob) {
  records.av.channels[0].MaxBitrate = L"4M";
  Device(L"10.0.5.1", Info("B", "0"));
  Device(L"10.0.5.2", Info("B", "0"));
  DeviceJob capped = Job(L"10.0.5.1", kOldFirmware);
  capped.bitrateLimit = true;
  EXPECT_EQ(ApplyAvSettingsToDevice(context, capped), 0);
  EXPECT_EQ(devices.RequestsOf(L"10.0.5.1").back(), E + L"CHANNEL=1&VIDEO_MAX_BITRATE=3M");
  EXPECT_EQ(ApplyAvSettingsToDevice(context, Job(L"10.0.5.2", kOldFirmware)), 0);
  EXPECT_EQ(devices.RequestsOf(L"10.0.5.2").back(), E + L"CHANNEL=1&VIDEO_MAX_BITRATE=4M");
}

}  // namespace
