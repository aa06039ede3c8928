// The program's frame and main window made as its start makes them, with no discovery (nothing
// leaves the test) and the settings in a new file of the test's own beside the executable.
#pragma once

#include <string>

#include "app/settings_file/settings_file.h"
#include "app/shell/main_frame_win.h"
#include "device/device_searcher.h"
#include "fx/app.h"
#include "kit/jgridtree.h"
#include "kit/lang.h"
#include "port/exe_file.h"

namespace kittest {

// The frame, shown and filled, in English; null when it could not be made. The caller pumps
// its messages and closes it.
inline CMainFrame* StartMainFrame(CWinApp& app, const wchar_t* settingsName, int show = SW_SHOW) {
  const std::wstring settings = ExecutableFolder() + settingsName;
  port::RemoveFile(settings);
  g_Settings.SetPath(settings);
  g_Settings.Load();
  SetLanguage(1033);
  g_pDeviceSearcher = nullptr;
  g_pDeviceGrid = new JGridTree();
  auto* frame = new CMainFrame();
  if (!frame->Create(nullptr, L"Dorvik", WS_OVERLAPPEDWINDOW)) {
    delete frame;
    return nullptr;
  }
  app.m_pMainWnd = frame;
  frame->ShowWindow(show);
  frame->UpdateWindow();
  frame->CreateContents();
  return frame;
}

}  // namespace kittest
