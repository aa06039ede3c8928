// The IP-set batch's record of the devices' acknowledgements: each answer is the batch's
// device of its MAC, whatever rows the grid has checked around it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/batch/batch_operation.h"
#include "app/device_list/device_list.h"
#include "dialogs/ip_set/ip_set_operation.h"
#include "port/text.h"
#include "tests/support/row_store_grid.h"

namespace {

TEST(IpSetAcks, AnAnswerIsTheBatchsDeviceOfItsMac) {
  IpSetAcks acks({L"00:0F:7C:00:00:01", L"00:0f:7c:00:00:03", L"", L"00:0F:7C:00:00:04"});
  struct Case {
    const char* what;
    const wchar_t* mac;
    bool success;
    bool known;
  } cases[] = {
      {"letters in another case", L"00:0F:7C:00:00:03", false, true},
      {"a refusal, then a success on the other port", L"00:0F:7C:00:00:04", false, true},
      {"the success on the other port", L"00:0F:7C:00:00:04", true, true},
      {"the beginning of a MAC text", L"00:0F:7C:00:00:0", false, false},
      {"more after a MAC text", L"00:0F:7C:00:00:01-2", false, false},
      {"no MAC at all", L"", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(acks.Record(c.mac, c.success), c.known) << c.what;
  // A refusal counts once the send's sockets have been read.
  EXPECT_FALSE(acks.Refused(1));
  acks.Settle();
  const bool refused[] = {false, true, false, false};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(acks.Refused(i), refused[i]) << i;
  EXPECT_FALSE(acks.Refused(4));
}

// The grid's checked rows: two of one device first (one MAC at two addresses), then a device
// that refuses and one that takes the change. The batch keeps one row per device, so its
// positions are not the grid's; each answer, handed on as the main window hands it on, must
// land on its own device.
TEST(IpSetAcks, DuplicateRowsAboveDoNotMoveAnAnswerToAnotherDevice) {
  testlab::RowStoreGrid grid;
  DeviceList list(grid);
  list.StartSearch(false);
  const wchar_t* rows[][2] = {{L"10.1.0.1", L"00:0F:7C:00:00:01"},
                              {L"10.1.0.2", L"00:0F:7C:00:00:01"},
                              {L"10.1.0.3", L"00:0F:7C:00:00:03"},
                              {L"10.1.0.4", L"00:0F:7C:00:00:04"}};
  BatchSelection selection;
  for (const auto& r : rows) {
    DeviceRecord record;
    record[SLOT_IP] = r[0];
    record[SLOT_MAC] = r[1];
    const RowHandle row = list.OnDeviceFound(record, 0);
    grid.store.SetChecked(row, true);
    BatchRow b;
    b.row = row;
    b.ip = r[0];
    b.mac = r[1];
    selection.rows.push_back(b);
  }
  KeepOnePerDevice(selection.rows);
  ASSERT_EQ(selection.rows.size(), 3u);
  std::vector<std::wstring> macs;
  for (const BatchRow& r : selection.rows) macs.push_back(r.mac);
  IpSetAcks acks(macs);

  auto answer = [&](const char* mac, std::uint32_t result) {
    std::vector<std::uint8_t> a(kIpSetAckLength, 0);
    std::memcpy(a.data(), "Zolk", 4);
    a[4] = 2;
    std::memcpy(&a[12], mac, std::strlen(mac));
    std::memcpy(&a[kIpSetResultAt], &result, 4);  // little-endian machines in both builds
    IpSetAck said;
    if (list.OnIpSetReply(a.data(), &said)) acks.Record(port::FromLocal8(said.mac), said.result == 0);
  };
  answer("00:0F:7C:00:00:03", 1);
  answer("00:0F:7C:00:00:04", 0);
  answer("00:0F:7C:00:00:01", 0);
  acks.Settle();
  EXPECT_FALSE(acks.Refused(0));  // 10.1.0.1
  EXPECT_TRUE(acks.Refused(1));   // 10.1.0.3, the refusing device
  EXPECT_FALSE(acks.Refused(2));  // 10.1.0.4, which took the change
}

}  // namespace
