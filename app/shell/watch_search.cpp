/*
 * Restarts discovery for the IP-set watch, but yields whenever a user search is running or has
 * begun since the watch read its count.
 */
#include "app/shell/watch_search.h"

#include "app/device_list/device_list.h"
#include "device/device_searcher.h"

bool WatchSearchAgain(DeviceList& list, DeviceSearcher* searcher, bool closing, bool userSearching,
                      const std::string& localAddress, std::uint32_t userSearches) {
  // A CurrentSearch that differs from userSearches means a newer user search owns the sockets, so
  // the watch reads its answers instead.
  if (closing || userSearching || list.CurrentSearch() != userSearches || !searcher) return false;
  list.ClearSeenMacs();
  searcher->CloseSockets();
  searcher->Search(localAddress);
  return true;
}
