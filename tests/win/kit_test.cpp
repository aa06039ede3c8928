// The skin layer under Wine: localised strings and their fallbacks, the
// column tables, the image cache, memory-DC skins, and Dlg_Base (keys,
// caption, control colours, status reports, radio groups, layout helpers),
// with a screenshot of a skinned dialog in English and in Japanese.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "fx/fx.h"
#include "kit/device_rows.h"
#include "kit/dlg_base.h"
#include "kit/jbutton.h"
#include "kit/jobject.h"
#include "kit/keyed_blt.h"
#include "kit/lang.h"
#include "kit/palette.h"
#include "kit/png_cache.h"
#include "res/strings/kit_strings.h"
#include "tests/win/kit_controls_support.h"

namespace {

// The four neutral-sublanguage ids name tables keyed by language alone. The lookup cases expect
// regional ids such as 1034 and 3082 (Spanish), 1036 (French), 1040 (Italian) and 1043 and 2067
// (Dutch) to resolve into them.
constexpr LANGID kSpanishOnly = MAKELANGID(LANG_SPANISH, SUBLANG_NEUTRAL);
constexpr LANGID kFrenchOnly = MAKELANGID(LANG_FRENCH, SUBLANG_NEUTRAL);
constexpr LANGID kItalianOnly = MAKELANGID(LANG_ITALIAN, SUBLANG_NEUTRAL);
constexpr LANGID kDutchOnly = MAKELANGID(LANG_DUTCH, SUBLANG_NEUTRAL);
// These thirteen ids are the set of string tables the tests walk. EveryEnglishEntryIsTranslated
// takes 1033 as the reference and requires each English id in the other twelve.
// DrawTextAtCutsNoGlyph renders strings from all thirteen.
const LANGID kTables[] = {1033, 1028, 2052, 1041, 1029, 1038, 1045, 1048, 1049,
                          kSpanishOnly, kFrenchOnly, kItalianOnly, kDutchOnly};

// The default member initializer reads g_LanguageId when the guard is constructed, and the
// destructor restores it through SetLanguage. A test that switches language therefore leaves the
// global as it found it, even when a failed ASSERT returns early, because the destructor still
// runs.
struct LanguageGuard {
  LANGID saved = g_LanguageId;
  ~LanguageGuard() { SetLanguage(saved); }
};

// Each case gives an id, a language and the exact text expected. Together they cover the Chinese,
// Japanese and Russian tables, regional ids falling back to language-only tables, fallback to
// English for a missing entry or a missing table, and an empty result for an id found nowhere.
TEST(Strings, LookupOrderAcrossLanguages) {
  struct Case {
    UINT id;
    LANGID lang;
    const wchar_t* expect;
  };
  const Case cases[] = {
      {IDS_STATUS_PROCESSING, 1033, L"Processing"},
      {IDS_STATUS_PROCESSING, 1028, L"\u8655\u7406\u4e2d"},        // Traditional
      {IDS_STATUS_PROCESSING, 2052, L"\u6b63\u5728\u5904\u7406"},  // Simplified
      {IDS_STATUS_PROCESSING, 1041, L"\u51e6\u7406\u4e2d"},        // Japanese
      {IDS_TITLE_WARNING, 1049, L"\u041f\u0440\u0435\u0434\u0443\u043f\u0440\u0435\u0436\u0434\u0435\u043d\u0438\u0435"},
      // Regional ids of the language-only tables
      {IDS_TITLE_WARNING, 1034, L"Advertencia"},
      {IDS_TITLE_WARNING, 3082, L"Advertencia"},
      {IDS_TITLE_WARNING, 1036, L"Avertissement"},
      {IDS_TITLE_WARNING, 1040, L"Avviso"},
      {IDS_TITLE_WARNING, 1043, L"Waarschuwing"},
      {IDS_TITLE_WARNING, 2067, L"Waarschuwing"},  // Dutch (Belgium)
      // No Japanese entry: the English one
      {IDS_APP_TITLE, 1041, L"Dorvik"},
      // No table for the language at all: English
      {IDS_TITLE_WARNING, 1031, L"Warning"},
      // English typos are kept as they stand
      {IDS_STATUS_RESET_OK, 1033, L"Success in resetting device configurations"},
      // In no table: empty
      {9999, 1041, L""},
      {9999, 1033, L""},
  };
  // The failure message carries the id and language, so a wrong entry in one of many cases can be
  // identified.
  for (const Case& c : cases)
    EXPECT_STREQ(c.expect, LoadLangStringIn(c.id, c.lang)) << "id " << c.id << " lang " << c.lang;

  // 1024 is the user's default UI language, whichever it is here.
  EXPECT_STREQ(LoadLangStringIn(IDS_TITLE_WARNING, ::GetUserDefaultUILanguage()),
               LoadLangStringIn(IDS_TITLE_WARNING, LANGID_USER_DEFAULT));
  // Whatever UI language the environment reports, the fallback chain still ends in a non-empty
  // text, because English is the last resort.
  EXPECT_FALSE(LoadLangStringIn(IDS_TITLE_WARNING, LANGID_USER_DEFAULT).IsEmpty());

  // The global language drives LoadLangString.
  LanguageGuard guard;
  // LoadLangString takes its language from the global set here. IDS_APP_TITLE has no Japanese
  // entry, so it falls back to English exactly as LoadLangStringIn does.
  SetLanguage(1041);
  EXPECT_STREQ(L"\u8b66\u544a", LoadLangString(IDS_TITLE_WARNING));
  EXPECT_STREQ(L"Dorvik", LoadLangString(IDS_APP_TITLE));
  SetLanguage(1036);
  EXPECT_STREQ(L"Avertissement", LoadLangString(IDS_TITLE_WARNING));
}

// Every English text must exist in the other twelve tables, whichever topic
// added it (the product name alone stays English).
TEST(Strings, EveryEnglishEntryIsTranslated) {
  // Passing nullptr gives the test executable itself, which is the module searched for the string
  // tables below.
  HMODULE module = ::GetModuleHandleW(nullptr);
  int english = 0;
  std::vector<std::wstring> missing;
  // String tables are RT_STRING (type 6) resources stored in blocks of 16, where block n holds ids
  // (n-1)*16 through n*16-1. For example, id 500 lies in block 32, which covers 496..511. Block
  // 4096 reaches id 65535, so every possible id is visited.
  for (UINT block = 1; block <= 4096; ++block) {
    // Probing the English block first skips the 16 per-id lookups for every block that has no
    // English strings.
    if (!::FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(block), 1033)) continue;
    for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
      // FindStringIn is used here only for its truth value, as a presence test, so no text buffer
      // is passed.
      if (!FindStringIn(id, 1033, nullptr)) continue;
      ++english;
      // The product name is counted as an English entry but exempt from translation.
      if (id == IDS_APP_TITLE) continue;
      for (LANGID lang : kTables) {
        // English is the reference table, so it is never reported as missing from itself.
        if (lang == 1033 || FindStringIn(id, lang, nullptr)) continue;
        CString m;
        // Each entry reads like "500 in 0411" for id 500 missing from the Japanese table, since
        // 1041 is 0x411.
        m.Format(L"%u in %04x", id, lang);
        missing.push_back(m.GetString());
      }
    }
  }
  // A lower bound on English entries stops the test from passing vacuously if the scan finds
  // nothing, for example with a wrong module or resource type.
  EXPECT_GT(english, 30);
  std::wstring all;
  for (const auto& m : missing) all += m + L"; ";
  // The wide list is narrowed one character at a time for the gtest message. Its entries hold only
  // digits, hex digits and ASCII, so the narrowing loses nothing.
  EXPECT_TRUE(missing.empty()) << "untranslated: " << std::string(all.begin(), all.end());
}

// Column widths must stay fixed whatever the language, while header texts follow it. An id of 0
// stands for an empty header. The with-name table is the plain one with one extra column, id 505
// at width 100, inserted at index 3.
TEST(Strings, ColumnTablesFollowTheLanguage) {
  LanguageGuard guard;
  const int widths[] = {80, 105, 160, 110, 140, 170, 105, 0, 0};
  const int widthsWithName[] = {80, 105, 160, 100, 110, 140, 170, 105, 0, 0};
  const UINT ids[] = {0, 500, 504, 501, 502, 503, 506, 507, 3};
  const UINT idsWithName[] = {0, 500, 504, 505, 501, 502, 503, 506, 507, 3};
  // English, Japanese and Russian give one Latin, one CJK and one Cyrillic case.
  for (LANGID lang : {LANGID(1033), LANGID(1041), LANGID(1049)}) {
    SetLanguage(lang);
    EXPECT_EQ(lang, g_LanguageId);
    ASSERT_EQ(9u, g_ColumnHeaders.size());
    ASSERT_EQ(10u, g_ColumnHeadersWithName.size());
    for (size_t i = 0; i < 9; ++i) {
      EXPECT_EQ(widths[i], g_ColumnHeaders[i].width);
      // The expected text comes from LoadLangStringIn, so the check follows whatever the tables
      // hold. The literal spot checks follow below.
      EXPECT_STREQ(ids[i] ? LoadLangStringIn(ids[i], lang) : CString(), g_ColumnHeaders[i].text);
    }
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(widthsWithName[i], g_ColumnHeadersWithName[i].width);
      EXPECT_STREQ(idsWithName[i] ? LoadLangStringIn(idsWithName[i], lang) : CString(),
                   g_ColumnHeadersWithName[i].text);
    }
  }
  // Literal checks pin specific entries: id 500 sits at index 1 of the plain table, and id 505 at
  // index 3 of the with-name table.
  SetLanguage(1033);
  EXPECT_STREQ(L"IP Address", g_ColumnHeaders[1].text);
  EXPECT_STREQ(L"Camera Name", g_ColumnHeadersWithName[3].text);
  SetLanguage(1041);
  EXPECT_STREQ(L"IP \u30a2\u30c9\u30ec\u30b9", g_ColumnHeaders[1].text);
  EXPECT_TRUE(g_ColumnHeaders[0].text.IsEmpty());
}

// The ini file is named with the process id so concurrent runs use separate files. It is deleted
// first so the first LoadLanguage finds no file.
TEST(Strings, LanguageSettingRoundTrip) {
  LanguageGuard guard;
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  CString path;
  path.Format(L"%skit_test_%u.ini", dir, ::GetCurrentProcessId());
  ::DeleteFileW(path);
  // The LANGUAGE key of the LANGUAGE section holds the id in decimal, so 1045 is read back as the
  // text "1045".
  LoadLanguage(path);  // no file yet: the user's default
  EXPECT_EQ(LANGID_USER_DEFAULT, g_LanguageId);
  SetLanguage(1045);
  SaveLanguage(path);
  wchar_t value[16] = L"";
  ::GetPrivateProfileStringW(L"LANGUAGE", L"LANGUAGE", L"", value, 16, path);
  EXPECT_STREQ(L"1045", value);
  SetLanguage(1033);
  LoadLanguage(path);
  EXPECT_EQ(1045, g_LanguageId);
  ::DeleteFileW(path);
}

// Copies are counted relative to the starting size, so loads done by earlier tests do not matter.
// The first load of a resource adds exactly one copy.
TEST(Images, OneImageAndOneCopyPerResource) {
  size_t copies = g_ResourceCopies.size();
  Gdiplus::Image* first = LoadPngResource(335, L"PNG");
  ASSERT_NE(nullptr, first);
  // 109 by 26 is the same size the showcase dialog passes to SetImages for its OK and Cancel
  // buttons.
  EXPECT_EQ(109u, first->GetWidth());
  EXPECT_EQ(26u, first->GetHeight());
  EXPECT_EQ(first, LoadPngResource(335, L"PNG"));
  EXPECT_EQ(first, LoadPngResource(335, L"GIF"));  // the type is not part of the key
  EXPECT_EQ(copies + 1, g_ResourceCopies.size());

  // A missing resource caches nothing, so a later call looks again.
  EXPECT_EQ(nullptr, LoadPngResource(9998, L"PNG"));
  // A failed load leaves no cache entry, not even a null one.
  EXPECT_EQ(0u, g_PngCache.count(9998));
  EXPECT_EQ(copies + 1, g_ResourceCopies.size());

  // The animation: 8 frames with their delays.
  Gdiplus::Image* gif = LoadPngResource(363, L"GIF");
  ASSERT_NE(nullptr, gif);
  GUID dim;
  // With a count of 1, only the first frame dimension is read, which for a GIF is the time
  // dimension that GetFrameCount counts. 0x5100 is the GDI+ frame-delay property tag.
  gif->GetFrameDimensionsList(&dim, 1);
  EXPECT_EQ(8u, gif->GetFrameCount(&dim));
  EXPECT_GT(gif->GetPropertyItemSize(0x5100), 0u);
}

// Four threads spin on go and are released together to push them into a simultaneous first load of
// resource 362. The ASSERT requires that 362 is not yet cached, since a cached image would not
// exercise the first-load race.
TEST(Images, TwoThreadsLoadingTogetherShareOneImage) {
  size_t copies = g_ResourceCopies.size();
  ASSERT_EQ(0u, g_PngCache.count(362));
  std::atomic<bool> go{false};
  Gdiplus::Image* got[4] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      got[i] = LoadPngResource(362, L"PNG");
    });
  go = true;
  for (auto& t : threads) t.join();
  ASSERT_NE(nullptr, got[0]);
  // Equal pointers and a single added copy mean that concurrent first loads created exactly one
  // image.
  for (auto* g : got) EXPECT_EQ(got[0], g);
  EXPECT_EQ(copies + 1, g_ResourceCopies.size());
}

// A fresh Surface reads #123456 wherever nothing has been drawn. The checks at (5,5) and (3,3),
// both outside the rectangles, rely on this.
TEST(Images, DrawPngScalesIntoTheRectangle) {
  kittest::Surface s(40, 40);
  CDC* dc = CDC::FromHandle(s.dc());
  RECT r{10, 10, 38, 38};
  DrawPng(dc, 327, &r);  // checked box, its frame in #5B8FC7
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), s.At(5, 5));
  // The centre of the 28-pixel target rectangle must hold the image, which shows it was drawn into
  // the rectangle and scaled to it.
  EXPECT_NE(RGB(0x12, 0x34, 0x56), s.At(24, 24));
  RECT none{0, 0, 8, 8};
  DrawPng(dc, 9997, &none);  // nothing to draw, nothing drawn
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), s.At(3, 3));
}

// The image as each paint blends it looks as GDI+ draws it: edges and shadows that are
// partly transparent included, scaled or not, and the same again at the next paint.
TEST(Images, DrawPngLooksAsGdiplusDrawsIt) {
  // DrawPng's output is compared against GDI+ drawing the same image directly. The sizes test the
  // natural size, an upscale to 28 and a downscale to 13. Drawing twice on each side checks that
  // partial alpha compounds the same way on a repeated paint.
  Gdiplus::Image* image = LoadPngResource(327, L"PNG");
  ASSERT_NE(image, nullptr);
  const int natural = static_cast<int>(image->GetWidth());
  for (int size : {natural, 28, 13}) {
    kittest::Surface blended(40, 40), direct(40, 40);
    RECT r{3, 4, 3 + size, 4 + size};
    DrawPng(CDC::FromHandle(blended.dc()), 327, &r);
    DrawPng(CDC::FromHandle(blended.dc()), 327, &r);  // over itself: the cached bitmap
    {
      Gdiplus::Graphics g(direct.dc());
      g.DrawImage(image, 3, 4, size, size);
      g.DrawImage(image, 3, 4, size, size);
    }
    // worst is the largest difference on any one channel. For example, RGB(10,20,30) against
    // RGB(12,20,27) gives 3, which still passes. differing is only reported, to help judge a
    // failure.
    int worst = 0, differing = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const COLORREF a = blended.At(x, y), b = direct.At(x, y);
        const int d = std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                                std::abs(GetBValue(a) - GetBValue(b))});
        worst = std::max(worst, d);
        differing += d > 0;
      }
    EXPECT_LE(worst, 3) << "size " << size << ", " << differing << " pixels differ";
  }
}

// ---- skinned dialogs ------------------------------------------------------

class SkinProbe : public Dlg_Base {
 public:
  // The dialog is built from an in-memory template through InitModalIndirect, so no dialog
  // resource is needed.
  SkinProbe(UINT captionId, DialogTemplate* t) : Dlg_Base(captionId, nullptr) {
    InitModalIndirect(t->Get());
  }
  CButton shown, hidden;
  // DrawSkin fills this rectangle with the key colour. The skin tests probe it at (65,15).
  RECT keyed{60, 10, 80, 30};
  // textRight holds DrawTextAt's return from the most recent DrawSkin, and stays -1 until the
  // first draw.
  int textRight = -1;
  // step counts timer-1 ticks, so a script can act differently on successive ticks.
  int step = 0;
  std::function<void(SkinProbe*, int)> script;
  bool closedByEnter = false;

  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 1001, shown);
    DDX_Control(dx, 1002, hidden);
  }
  // Control 1002 is hidden before both children join the region. The skin tests rely on this to
  // show that a hidden child is not cut out of the skin. Timer 1 drives the script every 50 ms.
  // Timer 2 ends the dialog with -2 after 20 s so that a stuck script cannot block the suite.
  BOOL OnInitDialog() override {
    Dlg_Base::OnInitDialog();
    hidden.ShowWindow(SW_HIDE);
    AddChildToRegion(&shown);
    AddChildToRegion(&hidden);
    ::SetTimer(m_hWnd, 1, 50, nullptr);
    ::SetTimer(m_hWnd, 2, 20000, nullptr);  // safety net
    return TRUE;
  }
  int draws = 0;
  // draws counts skin draws for the paint test. The text is drawn right-aligned in the large size
  // with its right edge at x = 150, which the memory-DC test checks through textRight.
  void DrawSkin(CDC* dc) override {
    ++draws;
    dc->FillSolidRect(&keyed, SKIN_KEY_COLOUR);
    dc->SetTextColor(SKIN_TEXT_COLOUR);
    textRight = JObject::DrawTextAt(dc, 150, 40, L"Right", true, true);
  }
  // Timer 1 runs the script and advances step. Timer 2 ends the dialog. All other messages go to
  // Dlg_Base, so the skin, key and colour behaviour under test remains the base class's own.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TIMER && wParam == 1 && script) {
      script(this, step++);
      return 0;
    }
    if (msg == WM_TIMER && wParam == 2) {
      EndDialog(-2);
      return 0;
    }
    return Dlg_Base::WindowProc(msg, wParam, lParam);
  }
};

// Positions are in dialog units. Only 1001 has WS_TABSTOP, so it is the natural focus target in
// the Enter/Escape test.
DialogTemplate ProbeTemplate() {
  DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 140, 80,
                   L"template title");
  t.AddControl(L"BUTTON", L"shown", 1001, BS_PUSHBUTTON | WS_TABSTOP, 8, 40, 30, 14);
  t.AddControl(L"BUTTON", L"hidden", 1002, BS_PUSHBUTTON, 60, 40, 30, 14);
  return t;
}

// This converts a child's screen rectangle into the parent's client coordinates, which the memory
// DC and the DrawBackground target also use.
CRect InClient(CWnd* parent, CWnd* child) {
  CRect r;
  child->GetWindowRect(&r);
  parent->ScreenToClient(&r);
  return r;
}

// Runs `body` once inside a shown probe dialog in English, then closes it.
void InProbe(const std::function<void(SkinProbe*)>& body) {
  LanguageGuard guard;
  SetLanguage(1033);
  DialogTemplate t = ProbeTemplate();
  SkinProbe dlg(IDS_CAPTION_DATE_TIME, &t);
  bool ran = false;
  dlg.script = [&](SkinProbe* d, int) {
    body(d);
    ran = true;
    d->EndDialog(IDOK);
  };
  dlg.DoModal();
  EXPECT_TRUE(ran);
}

// The memory DC must hold the white skin, keyed areas for the painted rectangle and the visible
// child, and no key under the hidden child. After DrawSkin's large text, the normal font must be
// selected again.
TEST(Skin, MemoryDcKeysChildrenAndSkinAreasAndReselectsTheFont) {
  InProbe([&](SkinProbe* d) {
    CDC* mem = d->PrepareMemDC();
    ASSERT_NE(nullptr, mem);
    CRect shown = InClient(d, &d->shown), hidden = InClient(d, &d->hidden);
    EXPECT_EQ(SKIN_WHITE, mem->GetPixel(2, 2));
    EXPECT_EQ(SKIN_KEY_COLOUR, mem->GetPixel(65, 15));       // painted in the key
    EXPECT_EQ(SKIN_KEY_COLOUR, mem->GetPixel(shown.left + 2, shown.top + 2));
    EXPECT_EQ(SKIN_WHITE, mem->GetPixel(hidden.left + 2, hidden.top + 2));  // hidden: not cut out
    EXPECT_EQ(150, d->textRight);  // right-aligned text ends at x
    // If the font were not reselected, later text drawn into the memory DC would come out in the
    // large font.
    EXPECT_EQ(g_Font.m_hObject, ::GetCurrentObject(mem->m_hDC, OBJ_FONT));

    // Copied with the key left out: keyed areas keep what was below.
    CRect client;
    d->GetClientRect(&client);
    kittest::Surface target(client.Width(), client.Height());
    // The target starts as #123456, so any pixel still showing that colour after the copy was
    // skipped as key.
    EXPECT_TRUE(d->DrawBackground(CDC::FromHandle(target.dc())));
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), target.At(65, 15));
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), target.At(shown.left + 2, shown.top + 2));
    EXPECT_EQ(SKIN_WHITE, target.At(2, 2));
    EXPECT_EQ(SKIN_WHITE, target.At(hidden.left + 2, hidden.top + 2));
    // The right-aligned text lies left of x = 150, none of it beyond.
    bool inked = false, beyond = false;
    // The scan box spans x from 90 to 169 around the text's right edge at 150. Any ink at 150 or
    // beyond means the right alignment overshot.
    for (int y = 40; y < 70; ++y)
      for (int x = 90; x < 170; ++x)
        if (target.At(x, y) != SKIN_WHITE) (x < 150 ? inked : beyond) = true;
    EXPECT_TRUE(inked);
    EXPECT_FALSE(beyond);

    // A frame just outside a child, in #5B8FC7.
    d->FrameChild(mem, &d->shown);
    EXPECT_EQ(RGB(0x5B, 0x8F, 0xC7), mem->GetPixel(shown.left - 1, shown.top + 3));
    EXPECT_EQ(RGB(0x5B, 0x8F, 0xC7), mem->GetPixel(shown.right, shown.top + 3));
  });
}

// KeyedBlt must produce exactly what TransparentBlt produces, pixel for pixel, under offsets, a
// moved origin and clipping. The source mixes key areas of many shapes: a block partly overdrawn,
// a two-pixel strip, a bottom band, a colour close to the key, a diagonal of single pixels and a
// lone corner pixel.
TEST(Skin, TheKeyedCopyShowsWhatTransparentBltShows) {
  HWND wnd = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_TRUE(wnd);
  ::UpdateWindow(wnd);
  HDC screen = ::GetDC(wnd);
  // The copy's own way is taken on a screen of 32 bits a pixel, as this one.
  ASSERT_EQ(32, ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES));
  // A bitmap compatible with the screen gives the source the same 32-bit format as the target.
  HDC source = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 120, 60);
  HGDIOBJ oldBitmap = ::SelectObject(source, bitmap);
  auto fill = [](HDC dc, RECT r, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  };
  fill(source, {0, 0, 120, 60}, SKIN_WHITE);
  fill(source, {10, 10, 40, 30}, SKIN_KEY_COLOUR);   // a child's place
  fill(source, {20, 20, 50, 40}, RGB(0x20, 0x40, 0x60));  // drawn over part of it
  fill(source, {50, 5, 52, 55}, SKIN_KEY_COLOUR);    // a thin one
  fill(source, {0, 50, 120, 60}, SKIN_KEY_COLOUR);   // along two edges
  fill(source, {70, 10, 90, 20}, RGB(0x00, 0x80, 0x81));  // next to the key, not it
  for (int i = 0; i < 60; ++i) ::SetPixel(source, 60 + i, i, SKIN_KEY_COLOUR);  // single pixels
  ::SetPixel(source, 119, 0, SKIN_KEY_COLOUR);

  // x and y place the copy in the target, sx and sy give the source corner, w and h the size, and
  // origin the target's viewport origin.
  struct Case {
    const char* what;
    int x, y, sx, sy, w, h;
    POINT origin;
    RECT clip;  // empty: the target is not clipped
  } cases[] = {
      {"the whole source", 0, 0, 0, 0, 120, 60, {0, 0}, {}},
      {"a part of it, elsewhere", 30, 20, 10, 5, 100, 50, {0, 0}, {}},
      {"the target's origin moved", 10, 10, 0, 0, 120, 60, {-5, 7}, {}},
      {"the target clipped", 0, 0, 0, 0, 120, 60, {0, 0}, {20, 10, 90, 45}},
      // Only what the target can show is copied: these cut the copy down first.
      {"a part elsewhere, clipped, the origin moved", 30, 20, 10, 5, 100, 50, {-5, 7}, {35, 22, 70, 61}},
      {"clipped to a strip across a key run", 0, 0, 0, 0, 120, 60, {0, 0}, {0, 12, 200, 14}},
      {"clipped to nothing of it", 0, 0, 0, 0, 120, 60, {0, 0}, {150, 80, 190, 110}},
      {"no key in it", 0, 0, 0, 0, 40, 8, {0, 0}, {}},
  };
  for (const Case& c : cases) {
    // The window is painted in two colours first, so every keyed pixel shows which background it
    // kept. Origin and clip are applied between SaveDC and RestoreDC, and the whole 200 by 120
    // window is read back in default coordinates.
    auto shown = [&](bool keyed) {
      fill(screen, {0, 0, 200, 120}, RGB(0x12, 0x34, 0x56));
      fill(screen, {0, 0, 100, 60}, RGB(0xAB, 0xCD, 0xEF));
      const int saved = ::SaveDC(screen);
      ::SetViewportOrgEx(screen, c.origin.x, c.origin.y, nullptr);
      if (!::IsRectEmpty(&c.clip)) ::IntersectClipRect(screen, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
      if (keyed)
        EXPECT_TRUE(KeyedBlt(screen, c.x, c.y, c.w, c.h, source, c.sx, c.sy, SKIN_KEY_COLOUR)) << c.what;
      else
        ::TransparentBlt(screen, c.x, c.y, c.w, c.h, source, c.sx, c.sy, c.w, c.h, SKIN_KEY_COLOUR);
      ::RestoreDC(screen, saved);
      std::vector<COLORREF> px;
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) px.push_back(::GetPixel(screen, x, y));
      return px;
    };
    // Both runs start from the same repaint, so the TransparentBlt result cannot leak into the
    // KeyedBlt one. For the origin case, logical (10,10) lands at device (5,17).
    const std::vector<COLORREF> want = shown(false), got = shown(true);
    EXPECT_EQ(want, got) << c.what;
    // The target's clipping is its own again afterwards.
    HRGN clip = ::CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 0 when the DC has no clip region, which shows that neither copy left
    // clipping behind.
    EXPECT_EQ(0, ::GetClipRgn(screen, clip)) << c.what;
    ::DeleteObject(clip);
  }
  ::SelectObject(source, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(source);
  ::ReleaseDC(wnd, screen);
  ::DestroyWindow(wnd);
}

// A target that shows only part of the window (a control's face drawn from the skin behind
// it, a DC clipped to a small update) gets exactly that part of the whole skin, and a whole
// draw after it is whole again.
TEST(Skin, APartAskedForIsThatPartOfTheWholeSkin) {
  // The whole client area is printed once as the reference. Each part then checks a
  // viewport-shifted face and a clipped full-size surface against it. The parts cover the keyed
  // rectangle, the right-aligned text, the top-left corner and the bottom-right corner.
  InProbe([&](SkinProbe* d) {
    CRect client;
    d->GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    auto whole = [&] {
      auto s = std::make_unique<kittest::Surface>(w, h);
      d->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(s->dc()), PRF_CLIENT);
      return s;
    };
    const std::unique_ptr<kittest::Surface> full = whole();
    const RECT parts[] = {{55, 5, 95, 35}, {100, 30, 160, 60}, {0, 0, 10, 10}, {w - 7, h - 5, w, h}};
    for (const RECT& r : parts) {
      const int pw = r.right - r.left, ph = r.bottom - r.top;
      // Shifted, as a control asks for the skin behind it.
      kittest::Surface face(pw, ph);
      ::SetViewportOrgEx(face.dc(), -r.left, -r.top, nullptr);
      d->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(face.dc()), PRF_CLIENT);
      // Clipped, as a paint of a small update.
      kittest::Surface clipped(w, h);
      ::IntersectClipRect(clipped.dc(), r.left, r.top, r.right, r.bottom);
      d->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(clipped.dc()), PRF_CLIENT);
      int wrong = 0, outside = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          // A face pixel at (x - left, y - top) corresponds to client pixel (x, y) because its
          // viewport origin was moved by (-left, -top).
          if (in) wrong += (face.At(x - r.left, y - r.top) != full->At(x, y)) + (clipped.At(x, y) != full->At(x, y));
          else outside += clipped.At(x, y) != RGB(0x12, 0x34, 0x56);
        }
      EXPECT_EQ(0, wrong) << r.left << "," << r.top;
      EXPECT_EQ(0, outside) << r.left << "," << r.top << ": drawn outside the clipping";
    }
    // A whole print after the partial ones must match the first, so partial requests leave no
    // state behind.
    EXPECT_TRUE(whole()->SameAs(*full)) << "a whole draw after the parts";
  });
}

// The lambda blacks out a corner through a window DC, resets the draw count and forces a
// synchronous paint with RDW_UPDATENOW. It then reports whether (2,2) came back white. One draw
// with RDW_ERASE means the erase and the paint share a single skin draw.
TEST(Skin, EachPaintDrawsTheSkinOnceAndAnEraseOutsideAPaintIsNoPaint) {
  InProbe([&](SkinProbe* d) {
    // The window's pixels made black, then painted: white again where the skin is white.
    auto paintedWhite = [d](UINT flags) {
      HDC screen = ::GetDC(d->m_hWnd);
      RECT all{0, 0, 40, 8};
      ::FillRect(screen, &all, (HBRUSH)::GetStockObject(BLACK_BRUSH));
      d->draws = 0;
      d->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | flags);
      const COLORREF at = ::GetPixel(screen, 2, 2);
      ::ReleaseDC(d->m_hWnd, screen);
      return at == SKIN_WHITE;
    };
    EXPECT_TRUE(paintedWhite(RDW_ERASE));
    EXPECT_EQ(1, d->draws) << "a paint that erases first";
    EXPECT_TRUE(paintedWhite(0));
    EXPECT_EQ(1, d->draws) << "a paint without erasing";
    // Erased on a DC of its own, outside any paint: the next paint still draws.
    CRect client;
    d->GetClientRect(&client);
    kittest::Surface other(client.Width(), client.Height());
    // An erase sent with an unrelated DC outside any paint must draw the skin into that DC. It
    // must also not count as the next paint's draw, since that paint still draws once.
    d->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(other.dc()), 0);
    EXPECT_EQ(SKIN_WHITE, other.At(2, 2));
    EXPECT_TRUE(paintedWhite(0));
    EXPECT_EQ(1, d->draws) << "the paint after an erase of another DC";
  });
}

TEST(Skin, DrawTextAtPlacesAndMeasures) {
  kittest::Surface s(200, 60);
  CDC* dc = CDC::FromHandle(s.dc());
  dc->SelectObject(&g_Font);
  dc->SetBkMode(TRANSPARENT);
  CSize size = kittest::MeasureText(L"Status");
  // A left-aligned draw returns x plus the text's width. A right-aligned one returns x itself,
  // which is where its text ends.
  EXPECT_EQ(10 + size.cx, JObject::DrawTextAt(dc, 10, 5, L"Status"));
  EXPECT_EQ(120, JObject::DrawTextAt(dc, 120, 5, L"Status", true));
  // Large text is measured in the large font and g_Font comes back.
  int large = JObject::DrawTextAt(dc, 0, 20, L"Status", false, true);
  EXPECT_GT(large, size.cx);
  EXPECT_EQ(g_Font.m_hObject, ::GetCurrentObject(s.dc(), OBJ_FONT));
}

// A text is never cut by its own measurement: what DrawTextAt draws is exactly the text
// drawn at the same place with no clipping at all, overhanging glyph edges included.
TEST(Skin, DrawTextAtCutsNoGlyph) {
  LanguageGuard guard;
  // The walk covers ids 500..569 in all thirteen tables at both sizes, skipping ids with no text
  // in a table. That makes at most 1820 comparisons.
  for (LANGID lang : kTables)
    for (UINT id = 500; id < 570; ++id)
      for (bool large : {false, true}) {
        const CString text = LoadLangStringIn(id, lang);
        if (text.IsEmpty()) continue;
        kittest::Surface drawn(600, 120), whole(600, 120);
        // Both surfaces get the same font, mode and colour, so only DrawTextAt's own clipping
        // could make them differ.
        for (kittest::Surface* s : {&drawn, &whole}) {
          s->Fill(SKIN_WHITE);
          ::SelectObject(s->dc(), (large ? g_BoldFont : g_Font).GetSafeHandle());
          ::SetBkMode(s->dc(), TRANSPARENT);
          ::SetTextColor(s->dc(), RGB(0, 0, 0));
        }
        JObject::DrawTextAt(CDC::FromHandle(drawn.dc()), 10, 5, text, false, large);
        RECT ample{10, 5, 600, 120};
        ::DrawTextW(whole.dc(), text, text.GetLength(), &ample, DT_NOPREFIX | DT_NOCLIP);
        EXPECT_TRUE(drawn.SameAs(whole)) << "string " << id << " in " << lang << (large ? " large" : "");
      }
}

TEST(DialogBase, EnterDoesNotCloseEscapeDoesAndCaptionIsLocalised) {
  LanguageGuard guard;
  SetLanguage(1033);
  DialogTemplate t = ProbeTemplate();
  SkinProbe dlg(IDS_CAPTION_DATE_TIME, &t);
  CString caption;
  bool openAfterEnter = false;
  HICON icon = nullptr;
  // Keys are posted, not sent, so they travel through the modal loop's message pump as a real key
  // press does. Step 0 reads the caption and small icon and presses Enter. Step 1, 50 ms later,
  // records whether the dialog is still visible and presses Escape.
  dlg.script = [&](SkinProbe* d, int step) {
    HWND focus = ::GetFocus();
    // If the focus is outside the dialog, the key goes to the tab-stop button instead.
    if (!focus || !::IsChild(d->m_hWnd, focus)) focus = d->shown.m_hWnd;
    if (step == 0) {
      d->GetWindowText(caption);
      icon = (HICON)d->SendMessage(WM_GETICON, ICON_SMALL);
      ::PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
    } else if (step == 1) {
      openAfterEnter = d->IsWindowVisible() != FALSE;
      ::PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0);
    }
  };
  // Escape must end the dialog with IDCANCEL. If neither key closed it, the safety timer's -2
  // would fail this check.
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_TRUE(openAfterEnter);
  EXPECT_STREQ(L"Date / Time", caption);
  EXPECT_NE(nullptr, icon);
}

TEST(DialogBase, CaptionWithoutAStringIsEmpty) {
  DialogTemplate t = ProbeTemplate();
  // No LanguageGuard is needed because the language is not changed here.
  SkinProbe dlg(4000, &t);  // no string 4000 in any table
  CString caption = L"unset";
  dlg.script = [&](SkinProbe* d, int) {
    d->GetWindowText(caption);
    d->EndDialog(IDOK);
  };
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_STREQ(L"", caption);
}

// FakeRows records every cell write in order. Firmware and address writes carry no colour, so 0 is
// stored for them.
class FakeRows : public DeviceRowTarget {
 public:
  struct Write {
    WPARAM row;
    COLORREF colour;
    CString text;
  };
  std::vector<Write> status, firmware, address;
  bool SetStatusCell(WPARAM row, COLORREF colour, const CString& text) override {
    status.push_back({row, colour, text});
    return true;
  }
  bool SetFirmwareCell(WPARAM row, const CString& text) override {
    firmware.push_back({row, 0, text});
    return true;
  }
  bool SetAddressCell(WPARAM row, const CString& text) override {
    address.push_back({row, 0, text});
    return true;
  }
};

TEST(DialogBase, StatusReportsColourSuccessGreenAndFailureRed) {
  LanguageGuard guard;
  SetLanguage(1033);
  DialogTemplate t = ProbeTemplate();
  SkinProbe dlg(IDS_CAPTION_DATE_TIME, &t);
  FakeRows rows;
  dlg.script = [&](SkinProbe* d, int) {
    // Without a grid the reports change nothing.
    g_pDeviceRows = nullptr;
    d->SendMessage(WM_DEVICE_STATUS, 1, IDS_STATUS_PROCESSING);
    g_pDeviceRows = &rows;
    struct Case {
      UINT id;
      COLORREF colour;
      const wchar_t* text;
    };
    // The three success ids expect green #438C12. IDS_STATUS_FAILED, id 541 and the unknown 9999
    // expect red, and 9999 also expects empty text. For 541 only the colour is checked.
    const Case cases[] = {
        {IDS_STATUS_PROCESSING, RGB(0x43, 0x8C, 0x12), L"Processing"},
        {IDS_STATUS_ADDED_MANUALLY, RGB(0x43, 0x8C, 0x12), L"This device is added manually"},
        {IDS_STATUS_REBOOTING, RGB(0x43, 0x8C, 0x12), L"Rebooting"},
        {IDS_STATUS_FAILED, RGB(187, 0, 0), L"Failed"},
        {541, RGB(187, 0, 0), nullptr},
        {9999, RGB(187, 0, 0), L""},
    };
    for (const Case& c : cases) {
      rows.status.clear();
      d->SendMessage(WM_DEVICE_STATUS, 7, c.id);
      ASSERT_EQ(1u, rows.status.size()) << c.id;
      EXPECT_EQ(7u, rows.status[0].row);
      EXPECT_EQ(c.colour, rows.status[0].colour) << c.id;
      if (c.text) {
        EXPECT_STREQ(c.text, rows.status[0].text) << c.id;
      }
    }
    // The strings travel as pointers in LPARAM. SendMessage returns only after handling, while the
    // literals are still valid.
    d->SendMessage(WM_DEVICE_FIRMWARE, 3, (LPARAM)L"1.2.3");
    d->SendMessage(WM_DEVICE_ADDRESS, 4, (LPARAM)L"10.0.0.9");
    // rows lives on this test's stack, so the global must be cleared before the test returns or it
    // would point at a dead object.
    g_pDeviceRows = nullptr;
    d->EndDialog(IDOK);
  };
  dlg.DoModal();
  ASSERT_EQ(1u, rows.firmware.size());
  EXPECT_EQ(3u, rows.firmware[0].row);
  EXPECT_STREQ(L"1.2.3", rows.firmware[0].text);
  ASSERT_EQ(1u, rows.address.size());
  EXPECT_STREQ(L"10.0.0.9", rows.address[0].text);
  // The success set holds ten ids, of which the cases above use three.
  EXPECT_EQ(10u, g_SuccessIds.size());
}

TEST(DialogBase, ControlColoursRadioGroupsAndChildPlacement) {
  LanguageGuard guard;
  SetLanguage(1033);
  DialogTemplate t = ProbeTemplate();
  SkinProbe dlg(IDS_CAPTION_DATE_TIME, &t);
  dlg.script = [&](SkinProbe* d, int) {
    // Control colours
    kittest::Surface s(10, 10);
    // For a static control the dialog must return the skin brush and set up the DC: skin text
    // colour, #D6E0E8 background and g_Font.
    HBRUSH brush = (HBRUSH)d->SendMessage(WM_CTLCOLORSTATIC, (WPARAM)s.dc(), (LPARAM)d->shown.m_hWnd);
    EXPECT_EQ(g_BrushSkin.m_hObject, brush);
    EXPECT_EQ(SKIN_TEXT_COLOUR, ::GetTextColor(s.dc()));
    EXPECT_EQ(RGB(0xD6, 0xE0, 0xE8), ::GetBkColor(s.dc()));
    EXPECT_EQ(g_Font.m_hObject, ::GetCurrentObject(s.dc(), OBJ_FONT));

    // Two radio groups: a press changes only the sender's group.
    JButton b[4];
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(b[i].Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(5 + 20 * i, 5, 19 + 20 * i, 19), d, 2000 + i));
      b[i].m_GroupId = i < 2 ? 1 : 2;
      d->m_RadioButtons.push_back(&b[i]);
    }
    b[1].m_Checked = true;
    b[2].m_Checked = true;
    ::SendMessageW(b[0].m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageW(b[0].m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(b[0].m_Checked);
    EXPECT_FALSE(b[1].m_Checked);
    EXPECT_TRUE(b[2].m_Checked);  // the other group is untouched
    EXPECT_FALSE(b[3].m_Checked);
    d->SendMessage(WM_JBUTTON_CLICK, (WPARAM)&b[3]);
    EXPECT_TRUE(b[0].m_Checked);
    EXPECT_FALSE(b[2].m_Checked);
    EXPECT_TRUE(b[3].m_Checked);
    // The buttons are local to this lambda, so their pointers are removed before they are
    // destroyed.
    d->m_RadioButtons.clear();

    // ShiftChild keeps the size and moves sideways only.
    CRect before = InClient(d, &d->shown);
    d->ShiftChild(&d->shown, 12);
    CRect after = InClient(d, &d->shown);
    EXPECT_EQ(before.left + 12, after.left);
    EXPECT_EQ(before.top, after.top);
    EXPECT_EQ(before.Size(), after.Size());

    // One line of labelled controls.
    CDC* mem = d->PrepareMemDC();
    d->hidden.ShowWindow(SW_SHOW);
    // With a start x of 7, a top of 50, a gap of 4 after each label and 10 after each control, a
    // 30-pixel "Model" gives a first control at 41. With that control 45 wide and "Status" 33, the
    // second lands at 7+30+45+10+33+4 = 129.
    d->LayoutChildren(mem, {{1001, IDS_COLUMN_MODEL}, {1002, IDS_COLUMN_STATUS}}, 4, 10, 0, 7, 50);
    CSize model = kittest::MeasureText(L"Model"), status = kittest::MeasureText(L"Status");
    CRect first = InClient(d, &d->shown), second = InClient(d, &d->hidden);
    CRect firstClient;
    d->shown.GetClientRect(&firstClient);
    EXPECT_EQ(7 + model.cx + 4, first.left);
    EXPECT_EQ(50, first.top);
    EXPECT_EQ(7 + model.cx + firstClient.Width() + 10 + status.cx + 4, second.left);
    EXPECT_EQ(50, second.top);
    d->EndDialog(IDOK);
  };
  dlg.DoModal();
}

// A skinned dialog with every kind of skin element, shown on screen.
class ShowcaseDialog : public Dlg_Base {
 public:
  explicit ShowcaseDialog(DialogTemplate* t) : Dlg_Base(IDS_CAPTION_DEVICE_SETTINGS, nullptr) {
    InitModalIndirect(t->Get());
  }
  JButton ok{jbutton::LAYOUT_IMAGE}, cancel{jbutton::LAYOUT_IMAGE};
  JButton check{0x102}, radioA{jbutton::LAYOUT_IMAGE_TEXT}, radioB{jbutton::LAYOUT_IMAGE_TEXT};
  std::function<void(ShowcaseDialog*)> onShown;

  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDOK, ok);
    DDX_Control(dx, IDCANCEL, cancel);
    DDX_Control(dx, 1101, check);
    DDX_Control(dx, 1102, radioA);
    DDX_Control(dx, 1103, radioB);
  }
  // OK and Cancel take four 109 by 26 images, and the check and radios take 14 by 14 ones. The
  // radios share group 1 and start with A checked. All five children join the region so that their
  // places are keyed out of the skin.
  BOOL OnInitDialog() override {
    Dlg_Base::OnInitDialog();
    ok.SetWindowText(LoadLangString(IDS_BUTTON_OK));
    cancel.SetWindowText(LoadLangString(IDS_BUTTON_CANCEL));
    ok.SetImages(335, 338, 337, 336, 109, 26);
    cancel.SetImages(335, 338, 337, 336, 109, 26);
    check.SetImages(328, 328, 327, 329, 14, 14);
    check.m_Checked = true;
    radioA.SetWindowText(LoadLangString(IDS_CAPTION_MOTION));
    radioB.SetWindowText(LoadLangString(IDS_CAPTION_URL));
    radioA.SetImages(333, 333, 332, 333, 14, 14);
    radioB.SetImages(333, 333, 332, 333, 14, 14);
    radioA.m_GroupId = radioB.m_GroupId = 1;
    radioA.m_Checked = true;
    m_RadioButtons = {&radioA, &radioB};
    for (CWnd* c : std::initializer_list<CWnd*>{&ok, &cancel, &check, &radioA, &radioB})
      AddChildToRegion(c);
    ::SetTimer(m_hWnd, 1, 700, nullptr);
    return TRUE;
  }
  void DrawSkin(CDC* dc) override {
    // An image band 29 pixels high runs across the top with the white title over it. Each value is
    // drawn 12 pixels after the right edge its label returned.
    RECT band{0, 0, m_ClientRect.right, 29};
    DrawPng(dc, 341, &band);
    dc->SetTextColor(SKIN_WHITE);
    JObject::DrawTextAt(dc, 12, 7, LoadLangString(IDS_CAPTION_DEVICE_SETTINGS));
    dc->SetTextColor(SKIN_TEXT_COLOUR);
    int x = JObject::DrawTextAt(dc, 20, 44, LoadLangString(IDS_COLUMN_IP_ADDRESS));
    JObject::DrawTextAt(dc, x + 12, 44, L"192.168.1.20");
    x = JObject::DrawTextAt(dc, 20, 64, LoadLangString(IDS_COLUMN_STATUS));
    dc->SetTextColor(STATUS_OK_COLOUR);
    JObject::DrawTextAt(dc, x + 12, 64, LoadLangString(IDS_STATUS_PROCESSING));
    dc->SetTextColor(STATUS_FAIL_COLOUR);
    JObject::DrawTextAt(dc, x + 12, 82, LoadLangString(IDS_STATUS_FAILED));
    dc->SetTextColor(SKIN_TEXT_COLOUR);
    JObject::DrawTextAt(dc, 46, 110, LoadLangString(IDS_STATUS_ADDED_MANUALLY));
    FrameChild(dc, &check);
    RECT pic{m_ClientRect.right - 140, 40, m_ClientRect.right - 20, 124};
    DrawPng(dc, 362, &pic);
    // The frame is drawn one pixel outside the picture on every side, so it does not cover the
    // image.
    dc->SelectObject(&g_PenFrame);
    dc->Rectangle(pic.left - 1, pic.top - 1, pic.right + 1, pic.bottom + 1);
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TIMER && wParam == 1) {
      ::KillTimer(m_hWnd, 1);
      if (onShown) onShown(this);
      EndDialog(IDOK);
      return 0;
    }
    return Dlg_Base::WindowProc(msg, wParam, lParam);
  }
};

DialogTemplate ShowcaseTemplate() {
  // The title is empty because Dlg_Base sets the caption from the id given to the constructor.
  DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 260, 130, L"");
  t.AddControl(L"BUTTON", L"", 1101, BS_OWNERDRAW, 14, 70, 10, 10);
  t.AddControl(L"BUTTON", L"", 1102, BS_OWNERDRAW, 14, 86, 60, 10);
  t.AddControl(L"BUTTON", L"", 1103, BS_OWNERDRAW, 80, 86, 60, 10);
  t.AddControl(L"BUTTON", L"", IDOK, BS_OWNERDRAW | WS_TABSTOP, 60, 108, 60, 16);
  t.AddControl(L"BUTTON", L"", IDCANCEL, BS_OWNERDRAW | WS_TABSTOP, 135, 108, 60, 16);
  return t;
}

TEST(Screens, SkinnedDialogInEnglishAndJapanese) {
  LanguageGuard guard;
  struct Shot {
    LANGID lang;
    const wchar_t* name;
  };
  for (Shot shot : {Shot{1033, L"kit_dialog_en"}, Shot{1041, L"kit_dialog_ja"}}) {
    SetLanguage(shot.lang);
    DialogTemplate t = ShowcaseTemplate();
    ShowcaseDialog dlg(&t);
    bool saved = false;
    CString caption;
    // UpdateWindow finishes any pending paint before the screen is captured.
    dlg.onShown = [&](ShowcaseDialog* d) {
      d->GetWindowText(caption);
      d->UpdateWindow();
      saved = kittest::SaveScreenshot(shot.name);
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    // The name is narrowed one character at a time for the message. Both names are ASCII.
    EXPECT_TRUE(saved) << "screenshot " << std::string(shot.name, shot.name + wcslen(shot.name));
    // The caption must be the caption id's text in the shot's language, so the title follows
    // SetLanguage.
    EXPECT_STREQ(LoadLangStringIn(IDS_CAPTION_DEVICE_SETTINGS, shot.lang), caption);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new kittest::Environment);
  return RUN_ALL_TESTS();
}
