/*
 * Shows the IP-set dialog for the checked rows and, when it is applied, runs the operation's Apply
 * with the user's login and whatever the host supplies; returns whether the dialog closed with OK.
 */
#include "dialogs/ip_set/ip_set_win.h"

#include "device/login.h"
#include "dialogs/ip_set/dlg_ipset_win.h"
#include "port/text.h"

IpSetOperationWin::IpSetOperationWin(const IpSetHost& host)
    : IpSetOperation(*host.discovery, host.sender ? *host.sender : UdpIpSetSender()), m_Host(host) {}

bool IpSetOperationWin::RunDialog(BatchUi&, const BatchSelection& rows) {
  CWnd* shown = nullptr;  // the dialog, once it is made
  // shown is set before DoModal, and the callback runs only inside it, so the message box gets the
  // dialog as its owner. Missing host functions give an empty address list and an empty local
  // address.
  Dlg_IPSet dialog(m_Host.owner, [&](const IpSetInput& input, const std::string& netmask, const std::string& gateway) {
    const Login login = UserLogin();
    const int message =
        Apply(input, netmask, gateway, rows, m_Host.usedAddresses ? m_Host.usedAddresses() : std::vector<std::uint32_t>(),
              m_Host.localAddress ? m_Host.localAddress() : std::string(), port::ToLocal8(login.user),
              port::ToLocal8(login.password), m_Host.report, m_Host.onAck);
    // However many datagrams could not be sent, one box over the dialog says so.
    if (message == 0 && FailedSends() > 0) ::MessageBoxW(shown ? shown->m_hWnd : nullptr, L"Send fail", L"", MB_OK);
    return message;
  });
  shown = &dialog;
  return dialog.DoModal() == IDOK;
}
