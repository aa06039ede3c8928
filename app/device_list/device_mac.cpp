/*
 * Compares two MAC texts whole, folding only ASCII lowercase letters to uppercase, and never
 * matches an empty first text.
 */
#include "app/device_list/device_mac.h"

namespace {

std::wstring Folded(const std::wstring& s) {
  std::wstring out = s;
  for (wchar_t& c : out)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return out;
}

}  // namespace

bool SameDeviceMac(const std::wstring& a, const std::wstring& b) { return !a.empty() && Folded(a) == Folded(b); }
