// A 32-bit DIB section with top-down rows (0x00RRGGBB or premultiplied ARGB), its pixels at
// *bits. Null (and *bits null) when it cannot be made.
#pragma once
#include <windows.h>

inline HBITMAP CreateTopDownDib32(HDC dc, int w, int h, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
  if (dib && !*bits) {
    ::DeleteObject(dib);
    dib = nullptr;
  }
  if (!dib) *bits = nullptr;
  return dib;
}
