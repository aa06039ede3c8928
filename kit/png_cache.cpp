/*
 * Decodes the executable's PNG resources with GDI+ once per resource id, and keeps each image
 * scaled once per drawn size as a premultiplied top-down 32-bit bitmap that DrawPng hands to
 * AlphaBlend. Both caches live until FreePngCache, which first stops and joins the warm-up thread,
 * then frees the bitmaps, the images and the global blocks the images were read from. Two mutexes
 * guard the two maps; ScaledPng takes its own lock and then, through LoadPngResource, the image
 * lock, so a scaling holds both.
 */
#include "kit/png_cache.h"

#include <objidl.h>
#include <gdiplus.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "fx/gdi.h"
#include "kit/dib32.h"
#include "port/pace_log.h"

std::map<UINT, Gdiplus::Image*> g_PngCache;
std::vector<HGLOBAL> g_ResourceCopies;
std::mutex g_PngCacheLock;

Gdiplus::Image* LoadPngResource(UINT id, const wchar_t* type) {
  std::lock_guard<std::mutex> guard(g_PngCacheLock);
  auto found = g_PngCache.find(id);
  if (found != g_PngCache.end()) return found->second;
  port::pace::Scope timed(port::pace::kStep, id, true, "png-decode");

  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
  // Failures before the cache insert return null without an entry, so the resource is looked for
  // again at the next call.
  if (!res) return nullptr;
  DWORD size = ::SizeofResource(module, res);
  if (size == 0) return nullptr;
  HGLOBAL loaded = ::LoadResource(module, res);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return nullptr;

  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!copy) return nullptr;
  void* dest = ::GlobalLock(copy);
  if (!dest) {
    ::GlobalFree(copy);
    return nullptr;
  }
  memcpy(dest, bytes, size);
  ::GlobalUnlock(copy);

  // The stream reads the copy in place and leaves the block to us.
  Gdiplus::Image* image = nullptr;
  IStream* stream = nullptr;
  if (SUCCEEDED(::CreateStreamOnHGlobal(copy, FALSE, &stream)) && stream) {
    image = Gdiplus::Image::FromStream(stream);
    stream->Release();
    if (image && image->GetLastStatus() != Gdiplus::Ok) {
      // Undecodable bytes are remembered as "no image", like a failed stream.
      delete image;
      image = nullptr;
    }
  }
  // A null is stored too, so bytes that failed once are not decoded again.
  g_PngCache[id] = image;
  // The block is kept even when decoding failed, and is freed only in FreePngCache.
  g_ResourceCopies.push_back(copy);
  return image;
}

namespace {

// Each image at each size it is drawn at, scaled once into a premultiplied 32-bit bitmap:
// GDI+ would convert and blend the image again at every paint, where AlphaBlend copies.
struct ScaledKey {
  UINT id;
  int w, h;
  // Orders by id, then width, then height: {5, 32, 16} sorts before {5, 32, 24}.
  bool operator<(const ScaledKey& o) const {
    return id != o.id ? id < o.id : w != o.w ? w < o.w : h < o.h;
  }
};
std::map<ScaledKey, HBITMAP> g_Scaled;  // null: the image could not be drawn
std::mutex g_ScaledLock;

HBITMAP ScaledPng(UINT id, int w, int h) {
  std::lock_guard<std::mutex> guard(g_ScaledLock);
  auto found = g_Scaled.find({id, w, h});
  if (found != g_Scaled.end()) return found->second;
  port::pace::Scope timed(port::pace::kStep, id, true, "png-scale");
  Gdiplus::Image* image = LoadPngResource(id, L"PNG");
  if (!image) return nullptr;  // as LoadPngResource: a missing resource is looked for again
  HBITMAP bitmap = nullptr;
  {
    void* bits = nullptr;
    bitmap = CreateTopDownDib32(nullptr, w, h, &bits);  // top-down, as GDI+ writes it
    if (bitmap) {
      // Zeroed so that what the image leaves uncovered stays fully transparent.
      std::memset(bits, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
      // The GDI+ bitmap wraps the DIB's own bits with a stride of w * 4, so the drawing lands
      // straight in the DIB.
      Gdiplus::Bitmap target(w, h, w * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits));
      Gdiplus::Graphics graphics(&target);
      if (graphics.DrawImage(image, 0, 0, w, h) != Gdiplus::Ok) {
        ::DeleteObject(bitmap);
        bitmap = nullptr;
      }
    }
  }
  // A failed draw is cached as null and is not tried again at this size.
  g_Scaled[{id, w, h}] = bitmap;
  return bitmap;
}

}  // namespace

void DrawPng(CDC* dc, UINT id, const RECT* rect) {
  if (!dc || !dc->m_hDC || !rect) return;
  const int w = static_cast<int>(rect->right - rect->left), h = static_cast<int>(rect->bottom - rect->top);
  if (w <= 0 || h <= 0) return;
  // Each distinct rectangle size makes and keeps its own bitmap.
  HBITMAP bitmap = ScaledPng(id, w, h);
  if (!bitmap) return;
  HDC source = ::CreateCompatibleDC(dc->m_hDC);
  if (!source) return;
  HGDIOBJ old = ::SelectObject(source, bitmap);
  // Constant alpha 255 with AC_SRC_ALPHA: the premultiplied per-pixel alpha alone decides the
  // blend.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dc->m_hDC, static_cast<int>(rect->left), static_cast<int>(rect->top), w, h, source, 0, 0, w, h, blend);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

namespace {
std::thread g_WarmUp;
std::atomic<bool> g_WarmUpStop{false};

BOOL CALLBACK NotePngName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR ids) {
  // Only integer ids are noted; string-named PNG resources are skipped, as LoadPngResource takes a
  // UINT.
  if (IS_INTRESOURCE(name))
    reinterpret_cast<std::vector<UINT>*>(ids)->push_back(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
  return TRUE;
}
}  // namespace

void StartPngWarmUp(const std::vector<PngSize>& first, const std::vector<PngSize>& last) {
  // A thread object left unjoined, running or finished, makes a second call do nothing; only
  // FreePngCache joins it.
  if (g_WarmUp.joinable()) return;
  std::vector<UINT> ids;
  ::EnumResourceNamesW(::GetModuleHandleW(nullptr), L"PNG", NotePngName, reinterpret_cast<LONG_PTR>(&ids));
  g_WarmUpStop = false;
  // The lambda copies the lists and ids, so the caller's vectors need not outlive the thread.
  g_WarmUp = std::thread([ids, first, last] {
    auto scale = [](const std::vector<PngSize>& sizes) {
      for (const PngSize& size : sizes) {
        // The stop flag is read between images, so FreePngCache waits at most for the one in
        // progress.
        if (g_WarmUpStop) return;
        // Sizes outside 1..4096 on either side are skipped.
        if (size.w > 0 && size.h > 0 && size.w <= 4096 && size.h <= 4096) ScaledPng(size.id, size.w, size.h);
      }
    };
    scale(first);
    for (UINT id : ids) {
      if (g_WarmUpStop) return;
      Gdiplus::Image* image = LoadPngResource(id, L"PNG");
      if (!image) continue;
      UINT w = 0, h = 0;
      {
        // The image is used by one thread at a time: the scaling holds this lock.
        std::lock_guard<std::mutex> guard(g_ScaledLock);
        w = image->GetWidth();
        h = image->GetHeight();
      }
      if (w > 0 && h > 0 && w <= 4096 && h <= 4096) ScaledPng(id, static_cast<int>(w), static_cast<int>(h));
    }
    scale(last);
  });
}

void FreePngCache() {
  g_WarmUpStop = true;
  if (g_WarmUp.joinable()) g_WarmUp.join();
  {
    std::lock_guard<std::mutex> guard(g_ScaledLock);
    for (auto& entry : g_Scaled)
      if (entry.second) ::DeleteObject(entry.second);
    g_Scaled.clear();
  }
  std::lock_guard<std::mutex> guard(g_PngCacheLock);
  for (auto& entry : g_PngCache) delete entry.second;
  g_PngCache.clear();
  for (HGLOBAL block : g_ResourceCopies) ::GlobalFree(block);
  g_ResourceCopies.clear();
}
