// How two MAC texts are told apart wherever a device is known by its MAC: the grid's
// IP-set acknowledgements and the batches that take each device once.
#pragma once
#include <string>

// Whether two MAC texts name one device: the whole texts, letters without regard to case.
// An empty text names no device.
bool SameDeviceMac(const std::wstring& a, const std::wstring& b);
