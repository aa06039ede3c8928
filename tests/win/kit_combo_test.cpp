// JComboBox rows and face, JIPAddressCtrl background and dots, under Wine.
#include "tests/win/kit_controls_support.h"

#include <algorithm>
#include <vector>

#include "kit/jcombobox.h"
#include "kit/jipaddressctrl.h"

using kittest::RecordingParent;
using kittest::SolidImage;
using kittest::Surface;

namespace {

// Colours the assertions expect: the frame edges, the row fill, the selected row's fill, and black
// for text.
const COLORREF kFrame = RGB(0x48, 0x95, 0xCF), kFill = RGB(0xE8, 0xE8, 0xE8),
               kSelected = RGB(0x50, 0xA2, 0xD8), kBlack = RGB(0, 0, 0);

// Each test gets a new hidden parent and a three-row owner-drawn drop-down list. SetUp asserts
// both creations, so a failed Make or Create stops the test before anything is drawn.
struct ComboFixture : ::testing::Test {
  RecordingParent parent;
  JComboBox combo;
  void SetUp() override {
    ASSERT_TRUE(parent.Make());
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                                 CBS_HASSTRINGS,
                             CRect(20, 30, 140, 200), &parent, 1114));
    // Three rows give a first, a middle and a last index, the cases the row test tells apart by
    // which horizontal edge carries the frame colour.
    for (const wchar_t* s : {L"Basic Search", L"Advanced Search", L"Third"}) combo.AddString(s);
  }
  // One row drawn the way the list asks for it, into a surface of the row's size.
  void DrawRow(Surface& s, int index, UINT state, int top, int w, int h) {
    // Zero-initialised, so unset fields stay zero; rcItem starts at the given top, so a row can be
    // drawn below others on a taller surface.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.itemID = (UINT)index;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = combo.m_hWnd;
    dis.hDC = s.dc();
    dis.rcItem = CRect(0, top, w, top + h);
    combo.DrawItem(&dis);
  }
};

TEST_F(ComboFixture, RowsFirstMiddleLastAndSelected) {
  CRect client;
  combo.GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  struct Case {
    const char* name;
    int index;
    UINT state;
    COLORREF top, bottom, inside;
  } cases[] = {
      {"first", 0, 0, kFrame, kFill, kFill},
      {"middle", 1, 0, kFill, kFill, kFill},
      {"last", 2, 0, kFill, kFrame, kFill},
      {"selected middle", 1, ODS_SELECTED, kSelected, kSelected, kSelected},
  };
  // Each case gets a new surface, which Surface fills with RGB(0x12,0x34,0x56), so a pixel the row
  // fails to paint shows that fill instead of an expected colour.
  for (const Case& c : cases) {
    Surface s(w, h);
    DrawRow(s, c.index, c.state, 0, w, h);
    EXPECT_EQ(s.At(0, h / 2), kFrame) << c.name << ": left side";
    EXPECT_EQ(s.At(w - 1, h / 2), kFrame) << c.name << ": right side";
    EXPECT_EQ(s.At(w / 2, 0), c.top) << c.name << ": top line";
    EXPECT_EQ(s.At(w / 2, h - 1), c.bottom) << c.name << ": bottom line";
    // x = 2 is just inside the one-pixel left frame, where the row's fill or selected fill shows.
    EXPECT_EQ(s.At(2, h / 2), c.inside) << c.name;
    // Together with the next check, text must appear from x = 6 to the right frame but nowhere in
    // columns 1 to 5, which keeps a left margin before the text.
    EXPECT_TRUE(s.Contains(CRect(6, 0, w - 1, h), kBlack)) << c.name << ": text";
    EXPECT_FALSE(s.Contains(CRect(1, 0, 6, h), kBlack)) << c.name << ": text margin";
  }
  // A one-row list: that row is the last row (bottom kept, top filled).
  combo.ResetContent();
  combo.AddString(L"Only");
  Surface one(w, h);
  DrawRow(one, 0, 0, 0, w, h);
  EXPECT_EQ(one.At(w / 2, 0), kFill);
  EXPECT_EQ(one.At(w / 2, h - 1), kFrame);
}

TEST_F(ComboFixture, RowIsCopiedToItsPlaceInTheList) {
  CRect client;
  combo.GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  // Three row heights with the row drawn at top = h, so pixel (2,1) lies in the untouched first
  // slot and must keep the surface's initial fill.
  Surface s(w, 3 * h);
  DrawRow(s, 1, 0, h, w, h);
  EXPECT_EQ(s.At(0, h + 1), kFrame);
  EXPECT_EQ(s.At(2, h + 1), kFill);
  EXPECT_EQ(s.At(2, 1), RGB(0x12, 0x34, 0x56));  // rows above untouched
  // No item (a closed face without a selection): white, no frame.
  Surface none(w, h);
  // -1 cast to UINT is the itemID of a face with no selection.
  DrawRow(none, -1, 0, 0, w, h);
  EXPECT_EQ(none.At(0, h / 2), RGB(255, 255, 255));
  EXPECT_EQ(none.At(w / 2, h / 2), RGB(255, 255, 255));
}

TEST_F(ComboFixture, FaceAndCloseUp) {
  CRect face = kittest::ChildRect(parent, combo);
  EXPECT_EQ(combo.m_FaceRect, face);
  int middle = (face.top + face.bottom) / 2;
  // A 9x6 box flush with the face's right edge and centred on its middle: for a face from 30 to
  // 52, middle is 41 and the arrow covers rows 38 to 43.
  EXPECT_EQ(combo.m_ArrowRect, CRect(face.right - 9, middle - 3, face.right, middle + 3));

  // The magenta image is 9x6, the size of m_ArrowRect; the cache entry under 347 is restored when
  // `arrow` goes out of scope at the end of the test.
  SolidImage arrow(347, RGB(255, 0, 255), 9, 6);
  combo.SetCurSel(0);
  // 400x300 matches RecordingParent's default size, and DrawFace draws at the face's parent
  // coordinates, so the surface stands in for the parent's client area.
  Surface s(400, 300);
  ::SelectObject(s.dc(), g_Font.GetSafeHandle());
  ::SetTextColor(s.dc(), kBlack);
  ::SetBkMode(s.dc(), TRANSPARENT);
  combo.DrawFace(CDC::FromHandle(s.dc()));
  EXPECT_EQ(s.At(face.right - 5, middle), RGB(255, 0, 255));
  EXPECT_TRUE(s.Contains(CRect(face.left + 5, face.top, face.right - 10, face.bottom), kBlack));
  EXPECT_FALSE(s.Contains(CRect(face.left, face.top, face.left + 5, face.bottom), kBlack));

  // Closing the list makes the parent repaint exactly the face.
  parent.ShowWindow(SW_SHOWNA);
  parent.UpdateWindow();
  ::ValidateRect(parent.m_hWnd, nullptr);
  // Set by hand as if the list had dropped; the notification must clear it.
  combo.m_Open = true;
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(1114, CBN_CLOSEUP), (LPARAM)combo.m_hWnd);
  EXPECT_FALSE(combo.m_Open);
  CRect update;
  ::GetUpdateRect(parent.m_hWnd, &update, FALSE);
  EXPECT_EQ(update, face);
  // The parent still hears the notification itself.
  ASSERT_FALSE(parent.log.empty());
  EXPECT_EQ(HIWORD(parent.log.back().wParam), CBN_CLOSEUP);

  // A combo moved by its dialog draws its face where it now is.
  combo.SetWindowPos(nullptr, 60, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(combo.m_FaceRect, kittest::ChildRect(parent, combo));
  EXPECT_EQ(combo.m_FaceRect.left, 60);
}

TEST(IpAddressCtrl, BackgroundAndDotsWhateverTheWidth) {
  RecordingParent parent;
  ASSERT_TRUE(parent.Make());
  for (int width : {150, 260}) {
    JIPAddressCtrl ip;
    ASSERT_TRUE(ip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + width, 32), &parent, 1032));
    CRect client;
    ip.GetClientRect(&client);
    int middle = (client.top + client.bottom) / 2;
    // Pixels are read from the control's memory DC before ReleaseMemDC. The client area is 22
    // high, so middle = 11 and each dot covers rows 10 and 11 and columns x and x + 1.
    CDC* mem = ip.PrepareMemDC();
    ASSERT_NE(mem, nullptr);
    HDC dc = mem->GetSafeHdc();
    for (int x : {36, 72, 108}) {
      for (int dx = 0; dx < 2; ++dx)
        for (int y = middle - 1; y <= middle; ++y)
          EXPECT_EQ(::GetPixel(dc, x + dx, y), kBlack) << width << " at " << x + dx << "," << y;
      EXPECT_EQ(::GetPixel(dc, x + 2, middle), RGB(0xD6, 0xE0, 0xE8)) << width;
      EXPECT_EQ(::GetPixel(dc, x - 1, middle), RGB(0xD6, 0xE0, 0xE8)) << width;
      EXPECT_EQ(::GetPixel(dc, x, middle + 1), RGB(0xD6, 0xE0, 0xE8)) << width;
    }
    EXPECT_EQ(::GetPixel(dc, 2, 2), RGB(0xD6, 0xE0, 0xE8));
    EXPECT_EQ(::GetPixel(dc, client.right - 2, middle), RGB(0xD6, 0xE0, 0xE8));
    ip.ReleaseMemDC();

    // Its edit fields get the skin colours.
    HWND edit = ::FindWindowExW(ip.m_hWnd, nullptr, L"Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    HDC edc = ::GetDC(edit);
    HBRUSH brush = (HBRUSH)ip.SendMessage(WM_CTLCOLOREDIT, (WPARAM)edc, (LPARAM)edit);
    EXPECT_EQ(brush, (HBRUSH)g_BrushSkin.GetSafeHandle());
    EXPECT_EQ(::GetBkColor(edc), RGB(0xD6, 0xE0, 0xE8));
    EXPECT_EQ(::GetTextColor(edc), RGB(0x44, 0x44, 0x44));
    ::ReleaseDC(edit, edc);
  }
}

// Made at the size of a dialog template and shown wider, as the dialogs do: the four fields
// lie between the dots, measure in the font they draw with, and "255" fits in each.
TEST(IpAddressCtrl, FieldsLieBetweenTheDotsAndHoldThreeDigits) {
  RecordingParent parent;
  ASSERT_TRUE(parent.Make());
  for (int width : {150, 260}) {
    JIPAddressCtrl ip;
    // Created at 120 wide and then moved to `width`, so the fields must be laid out again after
    // MoveWindow.
    ASSERT_TRUE(ip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 130, 30), &parent, 1032));
    ip.SetFont(&g_Font);
    ip.MoveWindow(10, 10, width, 20);
    ip.SetAddress(MAKEIPADDRESS(231, 255, 188, 200));
    std::vector<CRect> fields;
    for (HWND e = ::GetWindow(ip.m_hWnd, GW_CHILD); e; e = ::GetWindow(e, GW_HWNDNEXT)) {
      RECT r;
      ::GetWindowRect(e, &r);
      ::MapWindowPoints(nullptr, ip.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      fields.emplace_back(r);
      EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(e, WM_GETFONT, 0, 0)), g_Font.m_hObject) << width;
      RECT inside;
      ::SendMessageW(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&inside));
      HDC dc = ::GetDC(e);
      HGDIOBJ old = ::SelectObject(dc, g_Font.m_hObject);
      SIZE digits;
      ::GetTextExtentPoint32W(dc, L"255", 3, &digits);
      ::SelectObject(dc, old);
      ::ReleaseDC(e, dc);
      EXPECT_GE(inside.right - inside.left, digits.cx) << width << ": a field too narrow for 255";
    }
    ASSERT_EQ(fields.size(), 4u);
    // Sorted by left edge, because the child window order is not assumed to follow position.
    std::sort(fields.begin(), fields.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
    for (int i = 0; i < 3; ++i) {
      // Field i must end at or before dot i, and field i + 1 must start past the two-pixel dot:
      // for i = 1, dot 72, field 1 right ≤ 72, field 2 left ≥ 74.
      const int dot = 36 * (i + 1);
      EXPECT_LE(fields[i].right, dot) << width << " field " << i;
      EXPECT_GE(fields[i + 1].left, dot + 2) << width << " field " << i + 1;
    }
    EXPECT_LE(fields[3].right, width);
  }
}

}  // namespace

// Installs kittest::Environment, which starts GDI+, the common controls and the skin fonts before
// any test runs.
KITTEST_MAIN()
