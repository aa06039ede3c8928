/*
 * Keeps the settings as an INI document in memory and moves it between the file and the program.
 * Parse picks the text encoding from the leading byte-order mark, splits the text into lines and
 * builds sections and entries, each with an index of case-folded names. Get and GetInt read
 * values, while Set and ClearSection edit them. Serialize writes the sections in a given order as
 * UTF-16LE with CR LF line ends. SettingsStore ties a document to a path: Load reads the whole
 * file or starts empty, and Save writes through a temporary file, but only once Arm has been
 * called.
 */
#include "app/settings_file/settings_file.h"

#include <cstdio>
#include <cwctype>

#include "app/settings_file/utf16_text.h"
#include "port/exe_file.h"
#include "port/text.h"

// Its path stays empty until SetPath is called, and Save answers false while it is empty.
SettingsStore g_Settings;

namespace {

// A name as the index holds it: two names are the same when their folded forms are equal.
std::wstring Folded(const std::wstring& name) {
  std::wstring folded(name);
  // Each wchar_t is lowered on its own, so "Fw_Data" and "FW_DATA" fold to the same index key.
  for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towlower(c));
  return folded;
}

// Only space, tab and CR are dropped; CR is among them because splitting CR LF text at LF leaves a
// CR at the end of each line, so "  a b\r" becomes "a b".
std::wstring Trim(const std::wstring& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == L' ' || s[b] == L'\t' || s[b] == L'\r')) ++b;
  while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t' || s[e - 1] == L'\r')) --e;
  return s.substr(b, e - b);
}

// A text as its value is held and written, so that reading it (Trim, then one pair of quotes
// dropped) gives it back: line breaks left out (they would end the line and start another
// key), and the text put in quotes when it would otherwise lose blanks or quotes at its ends.
std::wstring StoredValue(const std::wstring& raw) {
  std::wstring value;
  for (wchar_t c : raw)
    if (c != L'\r' && c != L'\n') value.push_back(c);
  // An empty text stays unquoted, and Get gives it back as empty.
  if (value.empty()) return value;
  const wchar_t first = value.front(), last = value.back();
  const bool blankEnd = first == L' ' || first == L'\t' || last == L' ' || last == L'\t';
  const bool quoted = value.size() >= 2 && (first == L'"' || first == L'\'') && last == first;
  // For example, " x" is stored as "\" x\"" and "'a'" as "\"'a'\"", so Get, which drops one outer
  // pair, returns the original text; a single quote character alone stays bare, because Get strips
  // only values of two or more characters.
  return blankEnd || quoted ? L"\"" + value + L"\"" : value;
}

}  // namespace

const IniDocument::Entry* IniDocument::Section::Find(const std::wstring& key) const {
  auto it = keys.find(Folded(key));
  return it == keys.end() ? nullptr : &entries[it->second];
}

IniDocument::Entry& IniDocument::Section::Add(const std::wstring& key, const std::wstring& value) {
  // emplace never replaces an existing index entry, so a repeated key returns the first entry. The
  // index holds positions in entries, so entries may only be cleared together with keys, as
  // ClearSection does.
  auto placed = keys.emplace(Folded(key), entries.size());
  if (placed.second) entries.emplace_back(key, value);
  return entries[placed.first->second];
}

const IniDocument::Section* IniDocument::Find(const std::wstring& name) const {
  auto it = m_sectionIndex.find(Folded(name));
  return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

IniDocument::Section& IniDocument::FindOrAdd(const std::wstring& name) {
  auto placed = m_sectionIndex.emplace(Folded(name), m_sections.size());
  // Pushing a section can move the vector, so a Section reference or pointer is valid only until
  // the next new section is added.
  if (placed.second) m_sections.push_back(Section{name, {}, {}});
  return m_sections[placed.first->second];
}

void IniDocument::Parse(const std::string& bytes) {
  m_sections.clear();
  m_sectionIndex.clear();
  std::wstring text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    text = DecodeUtf16Le(bytes, 2);
  else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    text = port::FromUtf8(bytes.substr(3));
  else
    text = port::FromLocal8(bytes);

  Section* current = nullptr;
  std::size_t pos = 0;
  // Using <= reads a last line that has no LF; a text ending in LF yields one final empty line,
  // which is skipped.
  while (pos <= text.size()) {
    std::size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == L';') continue;
    if (line[0] == L'[') {
      std::size_t close = line.find(L']');
      // "[A]" gives close = 2 and substr(1, 1) = "A"; with no ']' the rest of the line becomes the
      // name.
      std::wstring name = Trim(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
      current = &FindOrAdd(name);
      continue;
    }
    if (!current) continue;  // keys before the first section belong to no section
    std::size_t eq = line.find(L'=');
    // A line with no '=' becomes a key made of the whole line, with an empty value.
    std::wstring key = Trim(line.substr(0, eq));
    std::wstring value = eq == std::wstring::npos ? std::wstring() : Trim(line.substr(eq + 1));
    current->Add(key, value);  // the first occurrence of a key is the one read
  }
}

bool IniDocument::HasSection(const std::wstring& section) const { return Find(section) != nullptr; }

bool IniDocument::Has(const std::wstring& section, const std::wstring& key) const {
  const Section* s = Find(section);
  return s && s->Find(key);
}

std::wstring IniDocument::Get(const std::wstring& section, const std::wstring& key,
                              const std::wstring& def) const {
  const Section* s = Find(section);
  const Entry* e = s ? s->Find(key) : nullptr;
  if (!e) return def;
  const std::wstring& v = e->second;
  if (v.size() >= 2 && (v[0] == L'"' || v[0] == L'\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

int IniDocument::GetInt(const std::wstring& section, const std::wstring& key, int def) const {
  // Checking the key first makes a missing key return def rather than falling through to the digit
  // check.
  if (!Has(section, key)) return def;
  std::wstring v = Get(section, key);
  std::size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == L'-' || v[i] == L'+')) negative = v[i++] == L'-';
  if (i >= v.size() || v[i] < L'0' || v[i] > L'9') return def;
  long long n = 0;
  for (; i < v.size() && v[i] >= L'0' && v[i] <= L'9'; ++i) {
    n = n * 10 + (v[i] - L'0');
    // The value is clamped at 2147483647 during the loop, so "-99999999999" gives -2147483647.
    // "12abc" gives 12, while "+" or "abc" gives def.
    if (n > 0x7FFFFFFFLL) n = 0x7FFFFFFFLL;
  }
  return static_cast<int>(negative ? -n : n);
}

void IniDocument::Set(const std::wstring& section, const std::wstring& key,
                      const std::wstring& text) {
  const std::wstring value = StoredValue(text);
  // Add keeps an existing entry in its place, and assigning second then overwrites its value.
  FindOrAdd(section).Add(key, value).second = value;
}

void IniDocument::ClearSection(const std::wstring& section) {
  // FindOrAdd ensures the emptied section exists and is still written in its place.
  Section& s = FindOrAdd(section);
  s.entries.clear();
  s.keys.clear();
}

std::vector<std::wstring> IniDocument::SectionNames() const {
  std::vector<std::wstring> out;
  for (const Section& s : m_sections) out.push_back(s.name);
  return out;
}

std::vector<std::pair<std::wstring, std::wstring>> IniDocument::Entries(
    const std::wstring& section) const {
  const Section* s = Find(section);
  return s ? s->entries : std::vector<std::pair<std::wstring, std::wstring>>();
}

std::string IniDocument::Serialize(const std::vector<std::wstring>& order) const {
  std::wstring text;
  bool first = true;
  for (const std::wstring& name : order) {
    if (!first) text += L"\r\n";
    first = false;
    text += L"[" + name + L"]\r\n";
    // A section named in order but not held is written as a header line alone.
    if (const Section* s = Find(name))
      for (const auto& e : s->entries) text += e.first + L"=" + e.second + L"\r\n";
  }
  // Parse recognises this mark, so the bytes written here read back as the same text.
  std::string bytes = "\xFF\xFE";
  AppendUtf16Le(bytes, text);
  return bytes;
}

const std::vector<std::wstring>& SettingsSectionOrder() {
  static const std::vector<std::wstring> order = {L"MANUAL_IP", L"FW_DATA", L"RS_DATA",
                                                  L"DT_DATA",   L"AV_DATA", L"MT_DATA",
                                                  L"URL_DATA",  L"LANGUAGE"};
  return order;
}

std::wstring FolderOfPath(const std::wstring& path) {
  std::size_t cut = path.find_last_of(L"\\/");
  // "C:\\a\\b.exe" gives "C:\\a\\"; a path with no separator gives an empty text, which leaves
  // SettingsFilePath as the bare file name.
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

std::wstring ExecutableFolder() { return FolderOfPath(port::ExecutablePath()); }

std::wstring SettingsFilePath() { return ExecutableFolder() + kSettingsFileName; }

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  std::FILE* f = port::OpenFile(path, L"rb");
  if (!f) return false;
  bytes.clear();
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return true;
}

bool ReplaceFileContents(const std::wstring& path, const std::string& bytes) {
  const std::wstring temp = path + L".new";
  std::FILE* f = port::OpenFile(temp, L"wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Each step runs even after an earlier failure, so the handle is always closed; ok only stays
  // true if every step succeeded.
  ok = port::FlushToDisk(f) && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = port::ReplaceFileWith(temp, path);
  // The old file stays untouched unless ReplaceFileWith succeeded.
  if (!ok) port::RemoveFile(temp);
  return ok;
}

void SettingsStore::Load() {
  std::string bytes;
  // An unreadable file replaces whatever was held with an empty document.
  if (ReadWholeFile(m_path, bytes))
    m_doc.Parse(bytes);
  else
    m_doc = IniDocument();
}

bool SettingsStore::Save() {
  if (!m_armed || m_path.empty()) return false;
  return ReplaceFileContents(m_path, m_doc.Serialize(SettingsSectionOrder()));
}

int ReadLanguageId(const IniDocument& doc) { return doc.GetInt(L"LANGUAGE", L"LANGUAGE", 1024); }

void WriteLanguageId(IniDocument& doc, int languageId) {
  // Clearing first drops every other key in [LANGUAGE], so only this one key is written back.
  doc.ClearSection(L"LANGUAGE");
  doc.Set(L"LANGUAGE", L"LANGUAGE", std::to_wstring(languageId));
}
