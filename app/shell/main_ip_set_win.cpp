/*
 * Connects an IP-setting run to the main window: MainIpSetDiscovery hands acknowledgements to
 * whichever ack tracker was last set, and passes the seen MACs, search count and repeat searches
 * to the main window and its list. MainIpSetHost fills an IpSetHost with callbacks that read the
 * local address, the used addresses and the replies from that window and the device grid.
 */
#include "app/shell/main_ip_set_win.h"

#include "app/shell/dlg_main_win.h"
#include "device/device_searcher.h"
#include "kit/jgridtree.h"
#include "kit/jtreectrl.h"
#include "port/net.h"
#include "port/text.h"

void MainIpSetDiscovery::TrackAcks(std::shared_ptr<IpSetAcks> acks) {
  std::lock_guard<std::mutex> l(m_Lock);
  m_Acks = std::move(acks);
}

void MainIpSetDiscovery::Acknowledged(const IpSetAck& said) {
  std::shared_ptr<IpSetAcks> acks;
  {
    std::lock_guard<std::mutex> l(m_Lock);
    // The pointer is copied under the lock and used after it, so Record runs without m_Lock and a
    // TrackAcks call cannot free the tracker during it.
    acks = m_Acks;
  }
  // Only result 0 counts as success, so a result of 3 is recorded as a failure; with no tracker
  // set the acknowledgement is dropped.
  if (acks) acks->Record(port::FromLocal8(said.mac), said.result == 0);
}

std::vector<std::wstring> MainIpSetDiscovery::SeenMacs() { return m_Main.List().SeenMacs(); }

void MainIpSetDiscovery::ClearSeenMacs() { m_Main.List().ClearSeenMacs(); }

std::uint32_t MainIpSetDiscovery::UserSearches() { return m_Main.List().CurrentSearch(); }

bool MainIpSetDiscovery::SearchAgain(const std::string& localAddress, std::uint32_t userSearches) {
  return m_Main.WatchSearch(localAddress, userSearches);
}

IpSetHost MainIpSetHost(Dlg_Main& main, IpSetDiscovery& discovery, BatchReport& report) {
  IpSetHost host;
  host.owner = &main;
  // These lambdas hold main by reference, so main must outlive the host.
  host.localAddress = [&main] { return port::ToLocal8(main.GetLocalIpString()); };
  host.usedAddresses = [] {
    std::vector<std::uint32_t> used;
    JTreeCtrl* tree = g_pDeviceGrid ? g_pDeviceGrid->GetTree() : nullptr;
    if (!tree) return used;
    for (RowHandle row : tree->GetAllRows()) {
      std::uint32_t a = 0;
      // A first cell that is empty or not IPv4 is skipped, and with no grid or tree the list is
      // empty.
      if (port::ParseIPv4(port::ToLocal8(tree->GetCell(row, 0).value_or(std::wstring())), &a)) used.push_back(a);
    }
    return used;
  };
  host.onAck = [&main](const std::uint8_t* ack) { main.OnIpSetReply(ack); };
  host.report = &report;
  host.discovery = &discovery;
  return host;
}
