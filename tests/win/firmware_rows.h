// The devices and the probe that the firmware dialog's tests open it with.
#pragma once

#include <string>
#include <vector>

#include "app/batch/batch_operation.h"
#include "dialogs/maintenance/firmware_operation.h"

namespace kittest {

// One checked row per firmware text, at 10.0.0.1, 10.0.0.2 and so on.
inline BatchSelection FirmwareRows(const std::vector<std::wstring>& firmware) {
  BatchSelection s;
  RowHandle row = 1;
  for (const std::wstring& f : firmware) {
    BatchRow r;
    r.row = row;
    r.ip = L"10.0.0." + std::to_wstring(row++);
    r.firmware = f;
    s.rows.push_back(r);
  }
  return s;
}

// Everything the firmware dialog can show at once (in file mode).
inline FirmwareProbe FullFirmwareProbe() {
  FirmwareProbe p;
  p.platform = L"K7W-411";
  p.ispPrefix = L"ISP-F-0100-V";
  p.hasFamilyModel = true;
  p.needsMd5 = true;
  p.ispKindsOffered = true;
  return p;
}

}  // namespace kittest
