// The device-list export: one CSV file per search in the executable's folder, named after
// the search's stamp, to which every row added to the grid is appended as one line.
// UTF-16LE without byte-order mark, each line ending in one line feed.
#pragma once
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "device/device_record.h"

// The stamp of a search: year - 2000, month, day, hour, minute, second, two digits each.
std::wstring ScanStamp(const std::tm& local);
// folder + "Dorvik_<stamp>.csv" (a backslash is put between when the folder does not end in
// a path separator); copy n > 0 adds "_<n + 1>" before ".csv".
std::wstring CsvFilePath(const std::wstring& folder, const std::wstring& stamp, int copy = 0);

// One field as written: a value that begins with "=", "+", "-" or "@" (a spreadsheet would
// take it for a formula) gets a leading apostrophe; a value holding a comma, a double quote or
// a line break is put in double quotes with each quote doubled; every other value is written
// as it is.
std::wstring CsvField(const std::wstring& value);
// The header and device lines, with their line feed. withName adds the camera-name column.
std::wstring CsvHeaderLine(bool withName);
std::wstring CsvDeviceLine(const DeviceRecord& record, bool withName);

class DeviceListExport {
 public:
  DeviceListExport() = default;
  ~DeviceListExport();
  DeviceListExport(const DeviceListExport&) = delete;
  DeviceListExport& operator=(const DeviceListExport&) = delete;

  // A new search: the previous search's file is closed; a new file name and a header line
  // pending. The name is settled here, once for the whole search: the first copy of
  // "Dorvik_<stamp>.csv" that no earlier search of this run was given and no file in the
  // folder has, so that two searches in one second (or in an hour that comes twice) write
  // a file each.
  void Begin(const std::wstring& folder, const std::wstring& stamp);
  // Appends the record's line (after the header line when it is pending) and flushes it to
  // the file, which stays open for the search's next lines. A file that cannot be opened or
  // written loses the line silently and keeps the header pending (it is opened again for
  // the next line). False then.
  bool Append(const DeviceRecord& record, bool withName);
  // Closes the file (the next line opens it again).
  void Close();

  bool HeaderPending() const { return m_headerPending; }
  const std::wstring& FilePath() const { return m_path; }

 private:
  // Given to an earlier search of this run, or a file of that name exists.
  bool IsTaken(const std::wstring& path) const;

  std::wstring m_path;
  std::wstring m_givenStamp;
  std::vector<std::wstring> m_given;  // the names given to this run's searches of that stamp
  std::FILE* m_file = nullptr;
  bool m_headerPending = false;
};
