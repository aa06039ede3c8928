// The search that the DHCP watch of an IP-set batch asks the main window for between its
// passes. A search the user starts (Refresh, another adapter, a new language) owns discovery's
// sockets from its start on, and its answers count for the watch: the watch then opens no
// sockets of its own and only reads what the user's search brings.
#pragma once
#include <cstdint>
#include <string>

class DeviceList;
class DeviceSearcher;

// On the thread of the user's searches. Unless the program is closing (`closing`, or no
// `searcher`), a search of the user's is under way (`userSearching`: it waits for the previous
// one's threads) or has begun since the watch read `userSearches` (DeviceList::CurrentSearch),
// the MACs seen are cleared and discovery searches again from `localAddress` (its sockets
// closed and opened anew). True when it searched.
bool WatchSearchAgain(DeviceList& list, DeviceSearcher* searcher, bool closing, bool userSearching,
                      const std::string& localAddress, std::uint32_t userSearches);
