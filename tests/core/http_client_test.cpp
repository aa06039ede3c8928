// The HTTP client against scripted servers (replies in pieces, dropped connections, floods
// of interim replies, stalled bodies) and against a loopback listener that never answers
// (stop requests and stalled sends).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "device/http_client.h"
#include "device/http_connection.h"
#include "port/net.h"
#include "port/stop_scope.h"
#include "tests/support/scripted_stream.h"

using testlab::ReplyEnd;
using testlab::ScriptedReply;
using testlab::ScriptedServer;

namespace {

const char kChallenge[] = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n";

std::string Reply(const std::string& status, const std::string& body, const std::string& extra = "") {
  return "HTTP/1.1 " + status + "\r\n" + extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The chunks that carry `body`, `size` bytes each, with `extension` after each size; no last
// chunk.
std::string Chunks(const std::string& body, std::size_t size, const std::string& extension = "") {
  std::string out;
  for (std::size_t p = 0; p < body.size(); p += size) {
    std::string piece = body.substr(p, size);
    char line[16];
    std::snprintf(line, sizeof line, "%zx", piece.size());
    out += line + extension + "\r\n" + piece + "\r\n";
  }
  return out;
}

std::string Chunked(const std::string& head, const std::string& body, const std::string& trailer = "") {
  return head + "Transfer-Encoding: chunked\r\n\r\n" + Chunks(body, 5) + "0\r\n" + trailer + "\r\n";
}

struct Outcome {
  bool ok = false;
  http::GetResult result;
  std::string body;
  long long ms = 0;
};

Outcome Fetch(ScriptedServer& server, int timeoutMs = 5000, int size = 2048, bool login = true) {
  http::GetRequest req;
  req.host = "10.0.0.5";
  req.target = "/cgi-bin/update?USER=admin&PWD=1&FIRMWARE_NETWORK";
  req.timeoutMs = timeoutMs;
  req.answerChallenge = login;
  req.user = "admin";
  req.password = "1";
  req.streams = server.Maker();
  std::vector<char> buf(static_cast<std::size_t>(size), 'Q');
  Outcome o;
  auto t0 = std::chrono::steady_clock::now();
  o.ok = http::Get(req, buf.data(), size, &o.result);
  o.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  o.body = buf.data();
  return o;
}

TEST(HttpClient, TheAnswerToAChallengeAlwaysTakesANewConnection) {
  // However the 401 is framed and whatever it says of its connection, the answer goes on a
  // connection of its own: a server may close the first one a moment after its challenge. The
  // first connection would take a further request here and answer it "wrong".
  const std::string basic = "WWW-Authenticate: Basic realm=\"cam\"\r\n";
  struct Case {
    const char* what;
    std::string challenge;
  } cases[] = {
      {"length, keep-alive", Reply("401 Unauthorized", "no\n", basic + "Connection: keep-alive\r\n")},
      {"length, nothing said", Reply("401 Unauthorized", "no\n", basic)},
      {"chunked", Chunked(kChallenge, "401 Unauthorized\n")},
      {"chunked with a trailer", Chunked(kChallenge, "401 Unauthorized\n", "X-Note: done\r\n")},
      {"HTTP/1.0", "HTTP/1.0 401 Unauthorized\r\n" + basic + "Content-Length: 3\r\n\r\nno\n"},
      {"HTTP/1.0, keep-alive", "HTTP/1.0 401 Unauthorized\r\n" + basic +
                                   "Connection: keep-alive\r\nContent-Length: 3\r\n\r\nno\n"},
  };
  for (const Case& c : cases) {
    ScriptedServer server;
    server.AddConnection({{c.challenge}, {Reply("200 OK", "wrong\n")}});
    server.AddConnection({{Reply("200 OK", "FPS=30\n")}});
    Outcome o = Fetch(server);
    ASSERT_TRUE(o.ok) << c.what;
    EXPECT_EQ(o.result.status, 200) << c.what;
    EXPECT_EQ(o.body, "FPS=30\n") << c.what;
    EXPECT_EQ(server.Opened(), 2) << c.what;
    ASSERT_EQ(server.Requests().size(), 2u) << c.what;
    EXPECT_NE(server.Requests()[0].find("Connection: close\r\n"), std::string::npos) << c.what;
    EXPECT_EQ(server.Requests()[0].find("Authorization:"), std::string::npos) << c.what;
    EXPECT_NE(server.Requests()[1].find("Authorization: Basic"), std::string::npos) << c.what;
  }
}

TEST(HttpClient, AnAuthorisedRequestIsNeverSentTwice) {
  struct Case {
    const char* what;
    ScriptedReply answer;  // the reply to the request with the login
    bool ok;
  };
  const std::string challenge = Reply("401 Unauthorized", "no\n", "WWW-Authenticate: Basic realm=\"cam\"\r\n");
  const Case cases[] = {
      {"answered", {Reply("200 OK", "done\n")}, true},
      // The device takes the answer and then drops the connection without a word: it may
      // have acted on it, so the request fails and is not sent again.
      {"dropped after the answer", {"", ReplyEnd::Close}, false},
      {"reset after the answer", {"", ReplyEnd::Reset}, false},
      {"broken reply to the answer", {"\r\n", ReplyEnd::Close}, false},
      {"silent after the answer", {"", ReplyEnd::Silent}, false},
  };
  for (ReplyEnd firstEnd : {ReplyEnd::NextRequest, ReplyEnd::Close}) {
    for (const Case& c : cases) {
      ScriptedServer server;
      server.AddConnection({{challenge, firstEnd}});
      server.AddConnection({c.answer});
      server.AddConnection({{Reply("200 OK", "again\n")}});
      Outcome o = Fetch(server, 300);
      EXPECT_EQ(o.ok, c.ok) << c.what;
      EXPECT_EQ(server.Opened(), 2) << c.what;
      EXPECT_EQ(server.RequestsWith("Authorization: Basic"), 1u) << c.what;
      EXPECT_EQ(o.body, c.ok ? "done\n" : "") << c.what;
    }
  }
}

TEST(HttpClient, HeadsAndInterimRepliesAreBounded) {
  std::string continues;
  for (int i = 0; i < 200000; ++i) continues += "HTTP/1.1 100 Continue\r\n\r\n";
  std::string endlessHeader = "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(4 * 1024 * 1024, 'a');
  std::string manyHeaders = "HTTP/1.1 200 OK\r\n";
  while (manyHeaders.size() < 4 * 1024 * 1024) manyHeaders += "X-Pad: 0123456789abcdef\r\n";
  std::string endlessChunkLine = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(1 << 20, '1');
  std::string endlessTrailer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n";
  while (endlessTrailer.size() < 4 * 1024 * 1024) endlessTrailer += "X-T: 0123456789abcdef\r\n";
  for (const std::string* flood : {&continues, &endlessHeader, &manyHeaders, &endlessChunkLine, &endlessTrailer}) {
    ScriptedServer server;
    server.AddConnection({{*flood + Reply("200 OK", "late\n"), ReplyEnd::Close, 65536}});
    Outcome o = Fetch(server, 5000, 2048, false);
    const std::string start = flood->substr(0, 60);
    EXPECT_FALSE(o.ok) << start;
    // The reading stopped near the limit instead of taking everything in.
    EXPECT_LT(server.Served(), 300u * 1024) << start;
  }
  // A few interim replies are passed over; a long row of them is not an answer.
  ScriptedServer server;
  server.AddConnection({{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX: y\r\n\r\n" +
                         Reply("200 OK", "ok\n")}});
  Outcome o = Fetch(server, 5000, 2048, false);
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(o.body, "ok\n");
  ScriptedServer twenty;
  twenty.AddConnection({{continues.substr(0, 20 * 25) + Reply("200 OK", "ok\n")}});
  EXPECT_FALSE(Fetch(twenty, 5000, 2048, false).ok);
}

TEST(HttpClient, ACutOffBodyIsNoAnswer) {
  // Stalled past the time-out, reset, or closed before its announced end: nothing of the
  // body is handed on. A body delimited by the close is whole when the close is in order, and
  // one longer than the buffer is cut at the buffer and is the answer, whatever comes after.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    ReplyEnd end;
    int size;
    bool ok;
    std::string body;
  } cases[] = {
      {"stalled after 40 bytes", head + std::string(40, 'x'), ReplyEnd::Silent, 2048, false, ""},
      {"closed after 40 bytes", head + std::string(40, 'x'), ReplyEnd::Close, 2048, false, ""},
      {"reset after 40 bytes", head + std::string(40, 'x'), ReplyEnd::Reset, 2048, false, ""},
      {"chunked, stalled", chunked + "5\r\nabcde\r\n", ReplyEnd::Silent, 2048, false, ""},
      {"chunked, closed before its last chunk", chunked + "5\r\nabcde\r\n", ReplyEnd::Close, 2048, false, ""},
      {"close-delimited, stalled", "HTTP/1.1 200 OK\r\n\r\nsome", ReplyEnd::Silent, 2048, false, ""},
      {"close-delimited, reset", "HTTP/1.1 200 OK\r\n\r\nsome", ReplyEnd::Reset, 2048, false, ""},
      {"close-delimited, closed in order", "HTTP/1.1 200 OK\r\n\r\nsome", ReplyEnd::Close, 2048, true, "some"},
      {"HTTP/1.0, closed in order", "HTTP/1.0 200 OK\r\n\r\nsome", ReplyEnd::Close, 2048, true, "some"},
      {"stalled before the body", head, ReplyEnd::Silent, 2048, false, ""},
      {"stalled in the head", "HTTP/1.1 200 OK\r\nContent-Le", ReplyEnd::Silent, 2048, false, ""},
      {"longer than the buffer, then stalled", head + std::string(40, 'x'), ReplyEnd::Silent, 11, true,
       std::string(10, 'x')},
      {"longer than the buffer, then reset", "HTTP/1.1 200 OK\r\n\r\nabcdefghijkl", ReplyEnd::Reset, 11, true,
       "abcdefghij"},
      {"a 404 stalled in its body", "HTTP/1.1 404 Not Found\r\nContent-Length: 100\r\n\r\n", ReplyEnd::Silent,
       2048, true, ""},
  };
  for (const Case& c : cases) {
    ScriptedServer server;
    // Pieces of 4 bytes: the cut falls after bytes of the body have been received.
    server.AddConnection({{c.bytes, c.end, 4}});
    Outcome o = Fetch(server, 200, c.size, false);
    EXPECT_EQ(o.ok, c.ok) << c.what;
    EXPECT_EQ(o.body, c.body) << c.what;
    EXPECT_EQ(o.result.bodyBytes, static_cast<int>(c.body.size())) << c.what;
  }
}

TEST(HttpClient, TheWholeRequestBoundsADripButNotASaneRate) {
  // Only what carries the body earns time beyond the two time-outs (300 ms each here): its
  // bytes, and the sizes and line ends of its chunks. Blank lines, chunk extensions and trailer
  // lines earn nothing, however fast they come. Every reply below that is not a drip comes at
  // 1 KiB every 50 ms (20 KiB/s) and would take about 1.2 s or more.
  const std::string ok200 = "HTTP/1.1 200 OK\r\n";
  const std::string chunked = "Transfer-Encoding: chunked\r\n\r\n";
  std::string crlfs;
  for (int i = 0; i < 30 * 1024; ++i) crlfs += "\r\n";  // 60 KiB: 3 s at 20 KiB/s
  std::string trailer;
  while (trailer.size() < 56 * 1024) trailer += "X-Pad: 0123456789abcdef0123456789abcdef0123456789abcdef0123\r\n";
  const std::string small(4 * 1024, 's');
  const std::string sane8k(8 * 1024, 'c');
  const int saneDelayMs = static_cast<int>(1024 * 1000 / http::kSaneBytesPerSecond);  // 1 KiB a piece
  struct Case {
    const char* what;
    std::string bytes;  // the whole reply
    std::size_t head;   // bytes that come at once, before the pace sets in
    std::size_t piece;
    int delayMs;
    bool ok;
    int status;        // of an answer
    std::string body;  // what is stored
  };
  const std::string lengthHead = ok200 + "Content-Length: 100000\r\n\r\n";
  const std::string saneHead = ok200 + "Content-Length: 24576\r\n\r\n";
  const Case cases[] = {
      // A byte every 40 ms keeps each receive within the time-out; the request as a whole
      // still ends soon after two time-outs, and what came is no answer.
      {"a byte every 40 ms", lengthHead + std::string(100000, 'd'), lengthHead.size(), 1, 40, false, 0, ""},
      {"a large body at a sane rate", saneHead + std::string(24 * 1024, 'd'), saneHead.size(), 1024, 50, true, 200,
       std::string(24 * 1024, 'd')},
      // Six bytes on the wire for every byte of the body: the framing of a chunk earns too.
      {"a body in chunks of one byte", ok200 + chunked + Chunks(small, 1) + "0\r\n\r\n", 0, 1024, 50, true, 200,
       small},
      // The same at the sane rate itself, for about 3 s: only with the credit of every chunk's
      // size line and of every line end after its data does the body arrive whole.
      {"8 KiB in chunks of one byte at the sane rate", ok200 + chunked + Chunks(sane8k, 1) + "0\r\n\r\n", 0, 1024,
       saneDelayMs, true, 200, sane8k},
      {"one chunk, then blank lines", ok200 + chunked + "5\r\nhello\r\n" + crlfs + "0\r\n\r\n", 0, 1024, 50,
       false, 0, ""},
      {"blank lines before the first chunk", ok200 + chunked + crlfs + "5\r\nhello\r\n0\r\n\r\n", 0, 1024, 50,
       false, 0, ""},
      {"chunks of one byte with long extensions",
       ok200 + chunked + Chunks(std::string(60, 'x'), 1, ";e=" + std::string(1000, 'e')) + "0\r\n\r\n", 0, 1024,
       50, false, 0, ""},
      {"trailer lines after the last chunk", ok200 + chunked + "5\r\nhello\r\n0\r\n" + trailer + "\r\n", 0,
       1024, 50, false, 0, ""},
      // Another status is the device's answer all the same, once its time is up.
      {"a 404 with blank lines", "HTTP/1.1 404 Not Found\r\n" + chunked + "9\r\nnot found\r\n" + crlfs +
       "0\r\n\r\n", 0, 1024, 50, true, 404, ""},
  };
  for (const Case& c : cases) {
    ScriptedServer server;
    server.AddConnection({{c.bytes, ReplyEnd::Close, c.piece, c.delayMs, c.head}});
    Outcome o = Fetch(server, 300, 64 * 1024, false);
    EXPECT_EQ(o.ok, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(o.result.status, c.status) << c.what;
    }
    EXPECT_EQ(o.body, c.body) << c.what;
    // A whole body outlasts the two time-outs; anything cut ends soon after them.
    if (c.ok && c.status == 200) {
      EXPECT_GT(o.ms, 600) << c.what;
    } else {
      EXPECT_LT(o.ms, 1500) << c.what;
    }
  }
}

TEST(HttpClient, AConnectBoundLimitsTheConnectAlone) {
  struct Case {
    int timeoutMs, connectMs, expectedOpen;
  } cases[] = {{30000, 3000, 3000}, {30000, 0, 30000}, {2000, 3000, 2000}};
  for (const Case& c : cases) {
    ScriptedServer server;
    server.AddConnection({{Reply("200 OK", "Firmware Version = 1")}});
    http::GetRequest req;
    req.host = "10.0.0.5";
    req.target = "/cgi-bin/cmd/system?SYSTEM_INFO";
    req.timeoutMs = c.timeoutMs;
    req.connectTimeoutMs = c.connectMs;
    req.streams = server.Maker();
    char buf[256];
    http::GetResult result;
    EXPECT_TRUE(http::Get(req, buf, sizeof buf, &result));
    ASSERT_EQ(server.OpenTimeouts().size(), 1u);
    // The open gets the smaller of the two (less what the request has used up already).
    EXPECT_LE(server.OpenTimeouts()[0], c.expectedOpen);
    EXPECT_GT(server.OpenTimeouts()[0], c.expectedOpen - 100);
  }
}

TEST(HttpClient, DeviceAddressesAreNeverLookedUp) {
  for (const char* host : {"localhost", "cam.example.test", "10.0.0.256", "10.0.0", " 10.0.0.5", ""}) {
    ScriptedServer server;
    server.AddConnection({{Reply("200 OK", "x")}});
    http::GetRequest req;
    req.host = host;
    req.target = "/";
    req.streams = server.Maker();
    char buf[16];
    http::GetResult r;
    EXPECT_FALSE(http::Get(req, buf, sizeof buf, &r)) << host;
    EXPECT_EQ(server.Opened(), 0) << host;
  }
  EXPECT_EQ(HttpGetCgi(L"localhost", L"/cgi-bin/cmd/system?SYSTEM_INFO", nullptr, 0, 100, true, false, 80), -1);
}

// A listener on the loopback that takes connections into its backlog and never reads.
class DeafListener {
 public:
  DeafListener() {
    port::NetInit();
    m_socket = port::TcpListen("127.0.0.1", 0);
    m_port = m_socket == port::kInvalidSocket ? 0 : port::LocalPort(m_socket);
  }
  ~DeafListener() { port::CloseSocket(m_socket); }
  std::uint16_t Port() const { return m_port; }

 private:
  port::socket_t m_socket = port::kInvalidSocket;
  std::uint16_t m_port = 0;
};

TEST(HttpClient, AStopAbandonsTheRequestInFlight) {
  DeafListener deaf;
  ASSERT_NE(deaf.Port(), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> result{99};
  std::atomic<long long> ms{0};
  std::thread worker([&] {
    port::StopScope scope(&stop);
    char buf[64];
    auto t0 = std::chrono::steady_clock::now();
    result = HttpGetCgi(L"127.0.0.1", L"/cgi-bin/cmd/system?SYSTEM_INFO", buf, sizeof buf, 90000, true, false,
                        deaf.Port());
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto t0 = std::chrono::steady_clock::now();
  stop = true;
  worker.join();
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(result.load(), -1);
  EXPECT_LT(waited, 5000) << "the 90 s request was waited out";
  EXPECT_GE(ms.load(), 150);

  // A thread whose stop is already set sends nothing at all; scopes nest.
  std::atomic<bool> outer{false}, inner{true};
  {
    port::StopScope a(&outer);
    EXPECT_FALSE(port::StopRequested());
    {
      port::StopScope b(&inner);
      EXPECT_TRUE(port::StopRequested());
      char buf[8];
      EXPECT_EQ(HttpGetCgi(L"127.0.0.1", L"/", buf, sizeof buf, 90000, true, false, deaf.Port()), -1);
    }
    EXPECT_FALSE(port::StopRequested());
  }
  EXPECT_FALSE(port::InStopScope());
}

TEST(SocketLayer, ASendToAPeerThatStopsReadingEndsAtItsStallLimit) {
  DeafListener deaf;
  ASSERT_NE(deaf.Port(), 0);
  port::socket_t s = port::TcpSocket();
  ASSERT_TRUE(port::ConnectTimeout(s, "127.0.0.1", deaf.Port(), 2000));
  std::string data(64 * 1024 * 1024, 'u');
  std::atomic<bool> done{false}, sent{true};
  std::thread sender([&] {
    sent = port::SendAll(s, data.data(), data.size(), 300);
    done = true;
  });
  for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const bool ended = done;
  if (!ended) port::Shutdown(s);  // frees a sender stuck in the platform's send
  sender.join();
  EXPECT_TRUE(ended) << "the send outlived its stall limit";
  EXPECT_FALSE(sent.load());
  port::CloseSocket(s);
}

}  // namespace
