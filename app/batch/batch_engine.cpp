/*
 * Runs one batch command at a time on the user-interface thread. Run takes the operation from its
 * registered factory and may run a preparation first. It then checks the selection, shows the
 * dialog, and lets the operation start its worker threads while a modal wait box is shown. A
 * watcher thread polls until the upgrade engine is idle and every worker has ended, then closes
 * the box through a WaitBoxGate. The user-interface thread handles messages until every thread has
 * ended, then joins them. Named background threads may outlive their batch, and Shutdown stops the
 * dialog work, the current batch and every background thread, handling messages until they end.
 */
#include "app/batch/batch_engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cwchar>
#include <utility>
#include <vector>

#include "device/firmware_upgrader.h"
#include "port/stop_scope.h"
#include "port/sync.h"
#include "port/thread.h"

// ---- the threads of one batch -----------------------------------------------------------

class BatchEngine::Batch : public BatchRun {
 public:
  // Each batch gets its own stop object, so stopping it reaches only its own workers, never
  // background threads or another batch.
  Batch(BatchEngine& engine, BatchSelection selection) : m_engine(engine), m_selection(std::move(selection)) {
    m_context.io = engine.m_services.io;
    m_context.clock = engine.m_services.clock;
    m_context.report = engine.m_services.report;
    m_context.stop = std::make_shared<BatchStop>();
  }
  // Joining here means no thread of the batch can still touch this object once it is destroyed.
  ~Batch() override { JoinAll(); }

  const BatchSelection& Selection() const override { return m_selection; }
  const BatchContext& Context() const override { return m_context; }

  // m_live is raised before the thread exists so that AllEnded cannot see zero between the start
  // and the worker's first step. When the start fails it is lowered again under the lock.
  bool StartWorker(std::function<void(const BatchContext&)> fn) override {
    {
      std::lock_guard<std::mutex> l(m_lock);
      ++m_live;
    }
    // The count drops only after fn has returned and its StopScope has ended, and m_changes wakes
    // any Pause waiting on m_changed.
    port::Thread t([this, fn = std::move(fn)] {
      {
        // A stop abandons the worker's request in flight at once.
        port::StopScope scope(&m_context.stop->Flag());
        fn(m_context);
      }
      std::lock_guard<std::mutex> l(m_lock);
      --m_live;
      ++m_changes;
      m_changed.notify_all();
    });
    std::lock_guard<std::mutex> l(m_lock);
    if (!t.Joinable()) {
      --m_live;
      return false;
    }
    // Pushed under m_lock because JoinAll takes the list out under the same lock.
    m_threads.push_back(std::move(t));
    return true;
  }

  bool StartBackground(const std::string& name, std::function<void(const BatchContext&)> fn) override {
    return m_engine.StartBackground(name, std::move(fn));
  }
  FirmwareUpgrader* Upgrader() const override { return m_engine.m_services.upgrader; }
  void SetUpgradeDeviceCount(std::uint32_t count) override { m_upgradeCount = count; }
  std::uint32_t UpgradeDeviceCount() const { return m_upgradeCount; }

  bool AllEnded() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_live == 0;
  }
  // Waits until a thread of the batch ends or the batch is stopped, at most realMs.
  void Pause(int realMs) {
    std::unique_lock<std::mutex> l(m_lock);
    // Waiting on the counter rather than on m_live makes a spurious wake-up go on waiting. Both a
    // worker's end and Stop bump it, so either ends the wait before realMs.
    const std::uint64_t seen = m_changes;
    m_changed.wait_for(l, std::chrono::milliseconds(realMs), [&] { return m_changes != seen; });
  }
  // The counter is bumped after the request so that a watcher sleeping in Pause looks again at
  // once rather than after a full poll.
  void Stop() {
    m_context.stop->Request();
    std::lock_guard<std::mutex> l(m_lock);
    ++m_changes;
    m_changed.notify_all();
  }

  void StartWatcher(std::function<void()> fn) {
    // m_watcherDone is set only after fn returns. If the thread could not start, HasWatcher is
    // false and the flag stays false.
    m_watcher = port::Thread([this, fn = std::move(fn)] {
      fn();
      m_watcherDone = true;
    });
  }
  bool HasWatcher() const { return m_watcher.Joinable(); }
  bool WatcherDone() const { return m_watcherDone; }
  // The workers are joined outside m_lock because each ending worker takes m_lock to lower m_live,
  // so joining under it would never return.
  void JoinAll() {
    m_watcher.Join();
    std::vector<port::Thread> threads;
    {
      std::lock_guard<std::mutex> l(m_lock);
      threads.swap(m_threads);
    }
    for (port::Thread& t : threads) t.Join();
  }

 private:
  BatchEngine& m_engine;
  BatchSelection m_selection;
  BatchContext m_context;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  // The number of started workers whose function has not yet returned.
  int m_live = 0;
  // Bumped each time a worker ends and on Stop; Pause compares it against the value it saw.
  std::uint64_t m_changes = 0;
  std::vector<port::Thread> m_threads;
  // Atomic because the watcher thread reads it while the operation sets it from another thread.
  std::atomic<std::uint32_t> m_upgradeCount{0};
  port::Thread m_watcher;
  std::atomic<bool> m_watcherDone{false};
};

// A thread that may outlive its batch.
struct BatchEngine::Background {
  BatchContext context;
  // Set only after the function has returned and its StopScope has ended.
  std::atomic<bool> done{false};
  port::Thread thread;
};

// ---- the wait box gate -----------------------------------------------------------------

void WaitBoxGate::Opened(std::function<void()> close) {
  std::unique_lock<std::mutex> l(m_lock);
  // When Close came first, the callback runs at once, outside the lock, and is not kept.
  if (m_closeRequested) {
    l.unlock();
    if (close) close();
    return;
  }
  m_close = std::move(close);
}

void WaitBoxGate::Gone() {
  std::lock_guard<std::mutex> l(m_lock);
  // Dropping the callback keeps a later Close from calling into a box that no longer exists.
  m_close = nullptr;
}

void WaitBoxGate::Close() {
  // The flag is set even when no box exists yet, so a later Opened closes it at once. The callback
  // is copied under the lock but called outside it, so it may itself call Gone.
  std::function<void()> close;
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_closeRequested = true;
    close = m_close;
  }
  if (close) close();
}

bool WaitBoxGate::CloseRequested() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_closeRequested;
}

// ---- selection ---------------------------------------------------------------------------

int ChannelNumberOf(const std::wstring& channelCell) {
  return static_cast<int>(std::wcstol(channelCell.c_str(), nullptr, 10));
}

std::vector<int> ChannelNumbers(const BatchRow& row) {
  std::vector<int> numbers;
  for (const auto& channel : row.channels) numbers.push_back(ChannelNumberOf(channel.second));
  return numbers;
}

void KeepOnePerDevice(std::vector<BatchRow>& rows) {
  std::vector<BatchRow> kept;
  kept.reserve(rows.size());
  // Each row is compared with every row already kept, and a moved-from row is dropped by the swap.
  for (BatchRow& r : rows) {
    const bool again =
        std::any_of(kept.begin(), kept.end(), [&r](const BatchRow& k) { return SameDeviceMac(k.mac, r.mac); });
    if (!again) kept.push_back(std::move(r));
  }
  rows.swap(kept);
}

// ---- the engine --------------------------------------------------------------------------

BatchEngine::BatchEngine(BatchUi& ui, const Services& services) : m_ui(ui), m_services(services) {
  // Only io and clock get fallbacks; report and upgrader may stay null.
  if (!m_services.io) m_services.io = &HttpDeviceRequests();
  if (!m_services.clock) m_services.clock = &RealUpgradeClock();
}

BatchEngine::~BatchEngine() { Shutdown(); }

void BatchEngine::Register(unsigned commandId, Factory factory) { m_factories[commandId] = std::move(factory); }

bool BatchEngine::IsRegistered(unsigned commandId) const { return m_factories.count(commandId) != 0; }

// Returns false only for an unknown id. A registered id counts as handled even when nothing runs
// because the engine is busy or shut down, or the factory returned null.
bool BatchEngine::Execute(unsigned commandId) {
  auto it = m_factories.find(commandId);
  if (it == m_factories.end()) return false;
  if (m_busy || m_shutDown) return true;
  std::unique_ptr<BatchOperation> op = it->second();
  if (op) Run(*op);
  return true;
}

std::shared_ptr<BatchEngine::Batch> BatchEngine::NewBatch(BatchSelection selection) {
  return std::make_shared<Batch>(*this, std::move(selection));
}

bool BatchEngine::Refused(const BatchOperation& op, const BatchSelection& selection) {
  const SelectionCheck check = op.Check();
  // None skips even the empty check. CheckedOnly needs only one row. Full also refuses a selection
  // in which any row is blocked, for example three rows with the second blocked.
  if (check == SelectionCheck::None) return false;
  if (selection.rows.empty()) {
    m_ui.ShowWarning(kNothingChecked);
    return true;
  }
  if (check == SelectionCheck::Full) {
    for (const BatchRow& r : selection.rows)
      if (r.blocked) {
        m_ui.ShowWarning(kBlockedChecked);
        return true;
      }
  }
  return false;
}

void BatchEngine::Run(BatchOperation& op) {
  // Modal boxes and WaitPumping handle messages, so Run can be reached again while a command runs;
  // m_busy makes that call return.
  if (m_busy || m_shutDown) return;
  m_busy = true;
  // Idle clears m_busy on every return below.
  struct Idle {
    bool& busy;
    ~Idle() { busy = false; }
  } idle{m_busy};

  if (op.HasPreparation()) {
    BatchSelection rows = m_ui.TakeSelection();
    std::shared_ptr<Batch> task = NewBatch(rows);
    // The lambda copies the rows but holds op by reference. That is sound only because
    // RunUnderWaitBox waits for every thread before Run returns.
    task->StartWorker([&op, rows](const BatchContext& context) { op.Prepare(rows, context); });
    RunUnderWaitBox(task, BatchOperation::kPleaseWait);
    if (m_shutDown) return;
  }
  // The rows are taken again after the preparation, so the check and the dialog see the grid as it
  // is now.
  const BatchSelection selection = m_ui.TakeSelection();
  if (Refused(op, selection)) return;
  // Lets Shutdown reach an operation whose dialog is running work of its own.
  m_inDialog = &op;
  const bool go = op.RunDialog(m_ui, selection);
  m_inDialog = nullptr;
  if (!go || m_shutDown) return;

  std::shared_ptr<Batch> batch = NewBatch(selection);
  op.Start(*batch);
  RunUnderWaitBox(batch, op.WaitTextId());
}

void BatchEngine::RunUnderWaitBox(const std::shared_ptr<Batch>& batch, unsigned textId) {
  auto gate = std::make_shared<WaitBoxGate>();
  // Kept so that Shutdown can stop this batch. If the shut-down already happened, the batch is
  // stopped before its watcher starts.
  m_current = batch;
  if (m_shutDown) batch->Stop();
  Batch* b = batch.get();
  b->StartWatcher([this, b, gate] { Watch(*b, *gate); });
  // Without a watcher nothing would close the box, so none is shown and only the wait below
  // remains.
  if (b->HasWatcher()) m_ui.RunWaitBox(textId, gate);
  // The box has gone: the batch is over, or the program closes and has stopped it. Either
  // way nothing the batch uses may go before its threads have ended.
  WaitPumping([b] { return b->AllEnded() && (!b->HasWatcher() || b->WatcherDone()); });
  b->JoinAll();
  m_current.reset();
}

void BatchEngine::Watch(Batch& batch, WaitBoxGate& gate) {
  FirmwareUpgrader* upgrader = m_services.upgrader;
  for (;;) {
    const bool engineIdle = !upgrader || upgrader->IsFinished();
    // The loop ends only when the upgrade engine is finished or absent and every worker has ended.
    if (engineIdle && batch.AllEnded()) break;
    // Every device handed to the upgrade engine has made its last report, but some of its
    // workers have not returned yet: they are asked to stop, never cut off.
    const std::uint32_t handedOn = batch.UpgradeDeviceCount();
    // For example, with 4 devices handed on and 4 jobs finished but the engine not yet finished,
    // StopBatch is asked again on each poll until the workers return.
    if (upgrader && handedOn != 0 && upgrader->FinishedJobs() == handedOn && !engineIdle) upgrader->StopBatch();
    batch.Pause(kWatchPollMs);
  }
  if (upgrader) upgrader->EndBatch();
  // Closing the gate also covers a box that is not yet open, which then closes as soon as it
  // opens.
  gate.Close();
  batch.SetUpgradeDeviceCount(0);
}

bool BatchEngine::StartBackground(const std::string& name, std::function<void(const BatchContext&)> fn) {
  // No background thread starts after Shutdown, since Shutdown has already taken the map.
  if (m_shutDown) return false;
  std::shared_ptr<Background> old;
  {
    std::lock_guard<std::mutex> l(m_backgroundLock);
    auto it = m_background.find(name);
    if (it != m_background.end()) old = it->second;
  }
  if (old) {
    old->context.stop->Request();
    // Messages are handled while waiting, since the old thread may be blocked in a report that
    // needs this thread.
    WaitPumping([&] { return old->done.load(); });
    old->thread.Join();
  }
  auto bg = std::make_shared<Background>();
  bg->context.io = m_services.io;
  bg->context.clock = m_services.clock;
  bg->context.report = m_services.report;
  bg->context.stop = std::make_shared<BatchStop>();
  // The thread holds a raw pointer, so the map entry, or Shutdown's copy of the map, keeps the
  // Background alive until the thread is joined.
  Background* raw = bg.get();
  bg->thread = port::Thread([raw, fn = std::move(fn)] {
    {
      port::StopScope scope(&raw->context.stop->Flag());
      fn(raw->context);
    }
    raw->done = true;
  });
  std::lock_guard<std::mutex> l(m_backgroundLock);
  if (!bg->thread.Joinable()) {
    // The old entry of that name was already stopped, so it is removed along with the failed one.
    m_background.erase(name);
    return false;
  }
  m_background[name] = bg;
  return true;
}

void BatchEngine::WaitPumping(const std::function<bool()>& done) {
  while (!done()) {
    m_ui.Pump();
    // The second test avoids sleeping once pumping has let the condition come true; each round
    // otherwise sleeps 5 ms.
    if (done()) break;
    port::SleepMs(5);
  }
}

void BatchEngine::Shutdown() {
  // exchange lets only the first call do the work, whether it comes from the program's close or
  // from the destructor.
  if (m_shutDown.exchange(true)) return;
  if (BatchOperation* op = m_inDialog) {
    op->StopDialogWork();
    WaitPumping([op] { return op->DialogWorkEnded(); });
  }
  // The copy keeps the batch alive while this waits, even if RunUnderWaitBox resets m_current
  // meanwhile.
  std::shared_ptr<Batch> current = m_current;
  if (current) current->Stop();
  if (m_services.upgrader && current) m_services.upgrader->StopBatch();
  std::map<std::string, std::shared_ptr<Background>> background;
  {
    std::lock_guard<std::mutex> l(m_backgroundLock);
    // The map is taken out under the lock, and m_shutDown keeps new entries from being added after
    // this.
    background.swap(m_background);
  }
  for (auto& b : background) b.second->context.stop->Request();
  WaitPumping([&] {
    // This is the same end condition that RunUnderWaitBox waits for, plus every background thread.
    if (current && !(current->AllEnded() && (!current->HasWatcher() || current->WatcherDone()))) return false;
    for (auto& b : background)
      if (!b.second->done) return false;
    return true;
  });
  for (auto& b : background) b.second->thread.Join();
}
