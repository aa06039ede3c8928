/*
 * Runs the IP-set batch. Apply checks the request, plans one new address per checked row,
 * broadcasts one datagram per device and keeps the still-open sockets. Start then runs a worker
 * that reads those sockets and settles the acknowledgements, a DHCP watch when the mode is
 * dynamic, and one VerifyNewAddress worker per row. The workers share IpSetAcks and AddressFound
 * through shared_ptr: the first tells each worker whether its device refused, the second whether
 * discovery saw it again. Prepare's platform flag, read by Apply, decides whether the send uses
 * one port or two.
 */
#include "dialogs/ip_set/ip_set_operation.h"

#include <algorithm>

#include "device/device_info.h"
#include "device/http_port_map.h"
#include "device/model_tests.h"
#include "port/net.h"
#include "port/text.h"

namespace {

constexpr int kProcessing = 539;
constexpr int kReplySize = 2048;
const wchar_t kSystemInfo[] = L"/cgi-bin/cmd/system?SYSTEM_INFO";
const char kWatchName[] = "ip set: DHCP watch";

// The device at the new address is ours unless its answer names another MAC.
bool AnswerIsFrom(const char* reply, const std::wstring& mac) {
  std::string said;
  // An empty MAC, or an answer with no MAC line, counts as the device's own; only a differing MAC
  // rejects the answer. Trailing carriage returns and spaces are cut before the comparison.
  if (mac.empty() || !FindLineValue(reply, "MAC Address = ", &said)) return true;
  while (!said.empty() && (said.back() == '\r' || said.back() == ' ')) said.pop_back();
  return SameDeviceMac(port::FromLocal8(said), mac);
}

}  // namespace

std::size_t AddressFound::Count() const {
  std::size_t n = 0;
  // This counts the flags that are set; the DHCP watch compares the count with the number of
  // targets to stop early.
  for (const auto& f : m_flags) n += f.load() ? 1 : 0;
  return n;
}

IpSetAcks::IpSetAcks(std::vector<std::wstring> macs) {
  for (std::wstring& mac : macs) m_entries.push_back(Entry{std::move(mac)});
}

// Every entry whose MAC matches is marked, so a MAC listed twice is marked on both. Accepted and
// refused are kept apart so that a success on either datagram can outweigh a refusal.
bool IpSetAcks::Record(const std::wstring& mac, bool success) {
  std::lock_guard<std::mutex> l(m_lock);
  bool any = false;
  for (Entry& e : m_entries)
    if (SameDeviceMac(e.mac, mac)) {
      (success ? e.accepted : e.refused) = true;
      any = true;
    }
  return any;
}

void IpSetAcks::Settle() {
  std::lock_guard<std::mutex> l(m_lock);
  m_settled = true;
}

bool IpSetAcks::Refused(std::size_t i) const {
  std::lock_guard<std::mutex> l(m_lock);
  // A refusal counts only after Settle and only when no acceptance came; an index past the list is
  // never refused.
  return m_settled && i < m_entries.size() && m_entries[i].refused && !m_entries[i].accepted;
}

int VerifyNewAddress(const BatchContext& c, RowHandle row, const std::wstring& mac, const std::wstring& newAddress,
                     bool dynamic, const std::shared_ptr<AddressFound>& found, std::size_t index,
                     const std::shared_ptr<const IpSetAcks>& acks) {
  c.Status(row, kIpSetChanging);
  // Without acks, no device counts as refused.
  const auto refused = [&acks, index] { return acks && acks->Refused(index); };
  // Each wait ends early for a device that refused: it keeps its address, nothing to wait for.
  bool wentOn = true;
  const auto wait = [&](const char* what, std::int64_t ms) {
    wentOn = c.WaitUnless(what, ms, refused);
    // This is false when WaitUnless reports false (kept in wentOn) or when the device has refused.
    // Only the first of these makes the function return 0 below.
    return wentOn && !refused();
  };
  int result = kIpSetFail;
  if (!dynamic) {
    if (wait("new address", kStaticFirstWaitMs)) {
      char reply[kReplySize];
      // There are up to kStaticLooks looks at the new address, each with a 30 s timeout and 5 s
      // between them. An empty new address gets no look at all, and its row fails.
      for (int look = 0; look < kStaticLooks && !newAddress.empty(); ++look) {
        if (c.GetCgi(newAddress, kSystemInfo, reply, kReplySize, kStaticLookTimeoutMs, false) > 0 &&
            AnswerIsFrom(reply, mac) && !refused()) {
          result = kIpSetOk;
          break;
        }
        if (!wait("look again", kStaticLookPauseMs)) break;
      }
    }
  } else if (wait("dhcp", kDhcpFirstWaitMs)) {
    for (int look = 0; look < kDhcpLooks; ++look) {
      // The DHCP watch sets this flag for this row's position. With 120 looks 5 s apart, the wait
      // can last up to ten minutes after the first 90 s.
      if (found && found->Get(index)) {
        result = kIpSetOk;
        break;
      }
      if (!wait("seen again", kDhcpLookPauseMs)) break;
    }
  }
  // A cut wait or a stopped batch reports nothing further, so the row keeps kIpSetChanging as its
  // last status.
  if (!wentOn || c.Stopped()) return 0;
  c.Status(row, result);
  return result;
}

void WatchDhcpDevices(const BatchContext& c, IpSetDiscovery& discovery, const std::string& local,
                      const std::vector<std::wstring>& targets, const std::shared_ptr<AddressFound>& found,
                      std::uint32_t userSearches) {
  if (c.Wait("dhcp watch", kWatchFirstWaitMs)) {
    for (int pass = 0; pass < kWatchPasses; ++pass) {
      discovery.SearchAgain(local, userSearches);
      if (!c.Wait("search pass", kWatchPassMs)) break;
      const std::vector<std::wstring> seen = discovery.SeenMacs();
      for (std::size_t i = 0; i < targets.size(); ++i)
        if (std::find(seen.begin(), seen.end(), targets[i]) != seen.end()) found->Set(i);
      if (found->Count() == targets.size()) break;
    }
  }
  // The seen MACs are cleared even when the first wait was cut, so the next batch starts with
  // nothing seen.
  discovery.ClearSeenMacs();
}

void IpSetOperation::Prepare(const BatchSelection& rows, const BatchContext&) {
  bool any = false;
  // This is true when any checked row's firmware carries the platform token; the send then uses
  // both ports.
  for (const BatchRow& r : rows.rows) any = any || HasPlatformVersionToken(r.firmware);
  m_newPlatform = any;
}

int IpSetOperation::Apply(const IpSetInput& input, const std::string& netmaskText, const std::string& gatewayText,
                          const BatchSelection& rows, const std::vector<std::uint32_t>& used,
                          const std::string& local, const std::string& user, const std::string& password,
                          BatchReport* report, const std::function<void(const std::uint8_t*)>& onAck) {
  // The checks run before anything is stored or sent, so a returned message id leaves the
  // operation's state as the previous Apply left it.
  IpSetPlan plan = PlanAddresses(input, used, rows.rows.size());
  if (plan.messageId != 0) return plan.messageId;
  IpSetCommon common;
  if (int m = MakeIpSetCommon(user, password, input.dynamic, netmaskText, gatewayText, &common)) return m;
  for (const BatchRow& r : rows.rows)
    if (int m = CheckIpSetMac(port::ToLocal8(r.mac))) return m;
  // With no rows there is nothing to send, and 0 closes the dialog.
  if (rows.rows.empty()) return 0;

  m_dynamic = input.dynamic;
  m_localAddress = local;
  m_targetMacs.clear();
  m_newAddresses.clear();
  std::vector<IpSetPacket> packets;
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    const std::uint32_t a = plan.addresses[i];
    // A planned address of 0 becomes an empty text, both in the datagram and in m_newAddresses.
    const std::string address = a ? port::FormatIPv4(a) : std::string();
    m_targetMacs.push_back(rows.rows[i].mac);
    m_newAddresses.push_back(port::FromLocal8(address));
    packets.push_back(BuildIpSetPacket(common, port::ToLocal8(rows.rows[i].mac), address));
  }
  if (report)
    for (const BatchRow& r : rows.rows) report->Status(r.row, kProcessing);
  // The acknowledgement record is made and handed to discovery before the send, so answers that
  // reach the grid meanwhile are recorded.
  m_acks = std::make_shared<IpSetAcks>(m_targetMacs);
  m_discovery.TrackAcks(m_acks);
  m_onAck = onAck;
  m_failedSends = 0;
  m_ackSockets = m_sender.Send(local, packets, m_newPlatform, &m_failedSends);
  return 0;
}

void IpSetOperation::Start(BatchRun& run) {
  const std::vector<BatchRow>& rows = run.Selection().rows;
  auto found = std::make_shared<AddressFound>(rows.size());
  // A fresh record is made when Apply made none; the workers hold it by shared_ptr.
  std::shared_ptr<IpSetAcks> acks = m_acks ? m_acks : std::make_shared<IpSetAcks>(m_targetMacs);
  // The acknowledgements that reached the send's sockets are read beside the workers, and
  // the refusals among them count from then on.
  std::shared_ptr<IpSetAckSockets> sockets = std::move(m_ackSockets);
  const auto onAck = m_onAck;
  // When there are no sockets, or their worker cannot start, refusals count at once, because no
  // later Settle would come.
  if (!sockets || !run.StartWorker([sockets, onAck, acks](const BatchContext&) {
        sockets->Drain(onAck);
        acks->Settle();
      }))
    acks->Settle();
  if (m_dynamic) {
    IpSetDiscovery* discovery = &m_discovery;
    const std::string local = m_localAddress;
    const std::vector<std::wstring> targets = m_targetMacs;
    const std::uint32_t userSearches = discovery->UserSearches();
    run.StartBackground(kWatchName, [discovery, local, targets, found, userSearches](const BatchContext& c) {
      WatchDhcpDevices(c, *discovery, local, targets, found, userSearches);
    });
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RowHandle row = rows[i].row;
    // Rows beyond the lists that Apply filled get an empty MAC and address. Any answer then counts
    // as the device's, but a static check has nothing to look at.
    const std::wstring mac = i < m_targetMacs.size() ? m_targetMacs[i] : std::wstring();
    const std::wstring address = i < m_newAddresses.size() ? m_newAddresses[i] : std::wstring();
    // The device keeps its web server's port at its new address.
    if (!m_dynamic && !address.empty() && g_HttpPortMap.Get(rows[i].ip) > 0)
      g_HttpPortMap.Set(address, g_HttpPortMap.Get(rows[i].ip));
    const bool dynamic = m_dynamic;
    // A row whose worker cannot start fails at once.
    if (!run.StartWorker([row, mac, address, dynamic, found, i, acks](const BatchContext& c) {
          VerifyNewAddress(c, row, mac, address, dynamic, found, i, acks);
        }))
      run.Context().Status(row, kIpSetFail);
  }
}
