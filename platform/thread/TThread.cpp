#include "TThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>

// The hand-over is a handshake over sequentially consistent atomics: each side
// stores its own flag and then loads the other's, and with weaker orders the
// store and the load may pass each other and a wake-up is lost. Both sides
// spin for a bounded time before they sleep, so that a stream of frames is
// handed over without a thread going to sleep and waking for each one.

namespace {

using Clock = std::chrono::steady_clock;

// How long the main thread, after a hand-over, waits for the next request
// before it returns to the event loop.
constexpr auto MainSpin = std::chrono::microseconds(50);
// How long a chain of hand-overs may keep the main thread from its event loop.
constexpr auto MainChainLimit = std::chrono::milliseconds(5);
// Hand-overs in a chain between two looks at the clock.
constexpr unsigned ChainClockReads = 16;
// How long a thread in Synchronize spins before it sleeps until it is done.
constexpr auto CallerSpin = std::chrono::microseconds(500);

enum RequestState : int { Pending, Sleeping, Done };

// One Synchronize call, on the calling thread's stack.
struct Request {
    explicit Request(TThreadMethod Method) : method(Method) {}

    TThreadMethod method;
    std::exception_ptr error;
    std::atomic<int> state{Pending};
    Request* next = nullptr;
};

// A place to sleep once spinning is over. Notify takes the lock, so that a
// waiter between its test and its sleep cannot miss the wake-up.
class Signal {
public:
    template <typename Predicate>
    void Wait(Predicate Ready) {
        std::unique_lock lock(FMutex);
        FCondition.wait(lock, Ready);
    }
    void Notify() {
        { const std::lock_guard lock(FMutex); }
        FCondition.notify_all();
    }

private:
    std::mutex FMutex;
    std::condition_variable FCondition;
};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until ready() or until Limit has passed; true when ready. The clock
// is first read after a few rounds, since most spins end before: the limit
// counts from there.
template <typename Predicate>
bool SpinFor(Clock::duration Limit, Predicate Ready) {
    Clock::time_point deadline{};
    for (unsigned i = 0;; ++i) {
        if (Ready()) {
            return true;
        }
        if ((i & 63) == 63) {
            const auto now = Clock::now();
            if (i == 63) {
                deadline = now + Limit;
            } else if (now >= deadline) {
                return false;
            }
        }
        CpuRelax();
    }
}

// What every thread shares with the main thread: the requests waiting to be
// run, newest first, and how the main thread is to be woken for them.
struct SyncState {
    std::atomic<Request*> pending{nullptr};
    std::atomic<bool> mainSpinning{false};
    std::atomic<int> mainWaiting{0};
    std::atomic<bool> wakePosted{false};
    std::atomic<QObject*> dispatcher{nullptr};
    std::atomic<std::thread::id> mainThread{};
    Signal requestDone;
    Signal mainWake;
};

SyncState& State() {
    static SyncState state;
    return state;
}

bool IsMainThread() {
    return State().mainThread.load() == std::this_thread::get_id();
}

const QEvent::Type WakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives in the main thread; its event runs the pending requests, in the event
// loop and in every processEvents.
class Dispatcher : public QObject {
public:
    explicit Dispatcher(QObject* Parent) : QObject(Parent) {}
    ~Dispatcher() override {
        QObject* self = this;
        State().dispatcher.compare_exchange_strong(self, nullptr);
        State().wakePosted.store(false);
    }

protected:
    // Its only events are the wake-ups, so it need not read them.
    void customEvent(QEvent*) override {
        State().wakePosted.store(false);
        TThread::CheckSynchronize();
    }
};

// Called where threads are made, which is the main thread in this program;
// makes the dispatcher once per application object.
void EnsureDispatcher() {
    QCoreApplication* const app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        return;
    }
    SyncState& state = State();
    state.mainThread.store(std::this_thread::get_id());
    if (state.dispatcher.load() == nullptr) {
        state.dispatcher.store(new Dispatcher(app));
    }
}

void PostWake() {
    SyncState& state = State();
    if (state.wakePosted.exchange(true)) {
        return;
    }
    QObject* const dispatcher = state.dispatcher.load();
    if (dispatcher == nullptr) {
        state.wakePosted.store(false);
        return;
    }
    QCoreApplication::postEvent(dispatcher, new QEvent(WakeEvent));
}

// After a request was added: a spinning main thread sees it by itself, a
// waiting one is woken, otherwise the event loop is.
void WakeMainThread() {
    SyncState& state = State();
    if (state.mainSpinning.load()) {
        return;
    }
    if (state.mainWaiting.load() > 0) {
        state.mainWake.Notify();
        return;
    }
    PostWake();
}

void Push(Request& R) {
    std::atomic<Request*>& pending = State().pending;
    R.next = pending.load();
    while (!pending.compare_exchange_weak(R.next, &R)) {
    }
}

// Runs a list taken from pending in the order the requests were made.
void RunAll(Request* Newest) {
    Request* oldest = nullptr;
    while (Newest != nullptr) {
        Request* const next = Newest->next;
        Newest->next = oldest;
        oldest = Newest;
        Newest = next;
    }
    while (oldest != nullptr) {
        // The request ends with its caller once it is done: read it first.
        Request* const next = oldest->next;
        try {
            oldest->method();
        } catch (...) {
            oldest->error = std::current_exception();
        }
        if (oldest->state.exchange(Done) == Sleeping) {
            State().requestDone.Notify();
        }
        oldest = next;
    }
}

} // namespace

TThread::TThread() {
    EnsureDispatcher();
}

TThread::~TThread() {
    Terminate();
    WaitFor();
}

void TThread::Resume() {
    if (!FHandle.joinable() && !FFinished.load()) {
        FHandle = std::thread(&TThread::Run, this);
    }
}

void TThread::Terminate() {
    FTerminated.store(true);
}

bool TThread::Terminated() const {
    return FTerminated.load();
}

bool TThread::Finished() const {
    return FFinished.load();
}

std::exception_ptr TThread::FatalException() const {
    return FFinished.load() ? FFatalException : nullptr;
}

void TThread::Run() {
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    FFinished.store(true);
    FFinished.notify_all();
    State().mainWake.Notify();
}

void TThread::WaitFor() {
    if (!FHandle.joinable() || FHandle.get_id() == std::this_thread::get_id()) {
        return;
    }
    SyncState& state = State();
    if (IsMainThread()) {
        state.mainWaiting.fetch_add(1);
        while (!FFinished.load()) {
            CheckSynchronize();
            state.mainWake.Wait(
                [&] { return FFinished.load() || state.pending.load() != nullptr; });
        }
        state.mainWaiting.fetch_sub(1);
        // A request that came as the wait ended goes to the event loop.
        if (state.pending.load() != nullptr) {
            PostWake();
        }
    } else {
        FFinished.wait(false);
    }
    FHandle.join();
}

void TThread::Synchronize(TThreadMethod Method) {
    if (IsMainThread()) {
        Method();
        return;
    }
    Request request(Method);
    Push(request);
    WakeMainThread();
    if (!SpinFor(CallerSpin, [&] { return request.state.load() == Done; })) {
        int expected = Pending;
        if (request.state.compare_exchange_strong(expected, Sleeping)) {
            State().requestDone.Wait([&] { return request.state.load() == Done; });
        }
    }
    if (request.error) {
        std::rethrow_exception(request.error);
    }
}

bool TThread::CheckSynchronize() {
    if (!IsMainThread()) {
        return false;
    }
    SyncState& state = State();
    const auto chainStart = Clock::now();
    unsigned chainLength = 0;
    bool ran = false;
    for (;;) {
        if (Request* const newest = state.pending.exchange(nullptr)) {
            RunAll(newest);
            ran = true;
            if (++chainLength % ChainClockReads != 0 ||
                Clock::now() - chainStart < MainChainLimit) {
                continue;
            }
            // Let the event loop have a turn; what comes meanwhile posts.
            if (state.pending.load() != nullptr) {
                PostWake();
            }
            return true;
        }
        if (!ran) {
            return false;
        }
        state.mainSpinning.store(true);
        SpinFor(MainSpin, [&] { return state.pending.load() != nullptr; });
        state.mainSpinning.store(false);
        if (state.pending.load() == nullptr) {
            return true;
        }
    }
}

bool TThread::SynchronizePending() {
    return State().pending.load() != nullptr;
}
